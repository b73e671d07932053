import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { typedBefore } from './carriedCard';
import { failureText, loginProblem, registerProblem } from './loginRules';

export type Mode = 'login' | 'register';

// The sign-in card's fields, its mode (sign in or register) and the message
// it shows; the store's actions sign in and register. Text typed into the
// document's copy of the card before the page's script took it over is where
// the fields start (carriedCard.ts).
export function useSignIn() {
  const login = useAppStore((s) => s.login);
  const register = useAppStore((s) => s.register);

  const [mode, setMode] = useState<Mode>('login');
  const [name, setName] = useState(() => typedBefore('signin-name'));
  const [email, setEmail] = useState(() => typedBefore('signin-email'));
  const [password, setPassword] = useState(() => typedBefore('signin-password'));
  const [confirmation, setConfirmation] = useState(() => typedBefore('signin-confirmation'));
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setMessage('');
    try {
      await action();
    } catch (error) {
      setMessage(failureText(error));
    } finally {
      setBusy(false);
    }
  };

  const handleLogin = () => {
    const problem = loginProblem(email, password);
    if (problem) return setMessage(problem);
    void run(() => login(email, password));
  };

  const handleRegister = () => {
    const problem = registerProblem(name, email, password, confirmation);
    if (problem) return setMessage(problem);
    void run(() => register(name, email, password));
  };

  const submit = mode === 'login' ? handleLogin : handleRegister;

  const switchMode = (next: Mode) => {
    setMode(next);
    setMessage('');
  };

  return {
    mode,
    switchMode,
    fields: { name, setName, email, setEmail, password, setPassword, confirmation, setConfirmation },
    message,
    busy,
    submit,
    handleRegister,
  };
}
