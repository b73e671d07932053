// Placeholder until the screen lands.
export default function ActivityScreen() {
  return <div className="empty-state">ActivityScreen</div>;
}
