// Placeholder until the screen lands.
export default function OnboardingWizard({ onComplete }: { onComplete: () => void }) {
  void onComplete;
  return <div className="empty-state">OnboardingWizard</div>;
}
