// Placeholder until the screen lands.
export default function ChartOfAccountsScreen() {
  return <div className="empty-state">ChartOfAccountsScreen</div>;
}
