// Placeholder until the screen lands.
export default function ClosingScreen() {
  return <div className="empty-state">ClosingScreen</div>;
}
