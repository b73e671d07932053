// Placeholder until the screen lands.
export default function OrganizationGate({ onComplete }: { onComplete: () => void }) {
  void onComplete;
  return <div className="empty-state">OrganizationGate</div>;
}
