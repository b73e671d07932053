// Placeholder until the screen lands.
export default function JournalScreen() {
  return <div className="empty-state">JournalScreen</div>;
}
