// Placeholder until the screen lands.
export default function ScheduledTransactionsScreen() {
  return <div className="empty-state">ScheduledTransactionsScreen</div>;
}
