// The page `onboarding`: the shared set-up wizard, also hosted by the organisation gate.
export { default } from '../../components/OnboardingWizard';
