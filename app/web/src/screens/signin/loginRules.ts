// The sign-in card's checks, in the order the user reads them; null = go on.
export function loginProblem(email: string, password: string): string | null {
  if (email === '' || password === '') return 'Email dan password wajib diisi.';
  return null;
}

export function registerProblem(name: string, email: string, password: string, confirmation: string): string | null {
  if (name === '' || email === '' || password === '') return 'Semua field wajib diisi.';
  if (password !== confirmation) return 'Password dan konfirmasi tidak cocok.';
  if (password.length < 6) return 'Password minimal 6 karakter.';
  return null;
}

// A failure as the user reads it: its type name and message ("Error: ...").
export function failureText(error: unknown): string {
  return String(error);
}
