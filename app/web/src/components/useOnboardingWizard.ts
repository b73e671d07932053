import { useState } from 'react';
import { createOrganization } from '../services/organization';

// The wizard's step, the name and business type chosen, and the creation of
// the organisation at its end. The host's reload of the store decides what
// follows, so a failure is only logged.
export function useOnboardingWizard(onComplete: () => void) {
  const [step, setStep] = useState(1);
  const [name, setName] = useState('');
  const [businessType, setBusinessType] = useState('');
  const [creating, setCreating] = useState(false);

  const canAdvance = (step === 1 && name !== '') || (step === 2 && businessType !== '') || step === 3;

  const finish = async () => {
    setCreating(true);
    try {
      await createOrganization({ name, business_type: businessType });
    } catch (error) {
      console.error('Failed to create organization:', error);
    }
    setCreating(false);
    onComplete();
  };

  return { step, setStep, name, setName, businessType, setBusinessType, creating, canAdvance, finish };
}
