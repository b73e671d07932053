// The user's cloud account: registration and sign-in at the cloud service,
// with offline accounts in browser storage when the service cannot be
// reached, and the one holder of the sign-in token for the rest of the page.
import { cloudBaseUrl } from './config';
import { deleteSecret, getSecret, isSecretStoreUnavailable, setSecret } from './secrets';

const TOKEN_KEY = 'bukira-token';
const USER_KEY = 'bukira-user';
const USERS_KEY = 'bukira-users';

// Returned as the token of an offline sign-in and never stored; the advisor
// services read it, like an absent token, as "not signed in to the cloud".
export const OFFLINE_TOKEN = 'nocloud-ident';

const UNKNOWN_ACCOUNT = 'Akun tidak ditemukan. Silakan daftar terlebih dahulu.';
const WRONG_PASSWORD = 'Email atau password salah.';
const EMAIL_TAKEN = 'Email sudah terdaftar. Silakan masuk.';

export interface User {
  name?: string;
  email?: string;
  [field: string]: unknown;
}

export interface AuthResult {
  token: string;
  user: User;
  [field: string]: unknown;
}

interface PasswordVerifier {
  algorithm: 'PBKDF2-SHA-256';
  iterations: number;
  salt: string;
  hash: string;
}

interface OfflineAccount {
  id: string;
  name: string;
  email: string;
  password_verifier?: PasswordVerifier;
}

// ---------------------------------------------------------------------------
// Token

let token: string | null = null;

// Secret-store operations run one after another, so that the deletion of a
// signed-out token can never land after the next sign-in's write.
let secretChain: Promise<unknown> = Promise.resolve();
function inOrder<T>(operation: () => Promise<T>): Promise<T> {
  const result = secretChain.then(operation, operation);
  secretChain = result.catch(() => undefined);
  return result;
}

// A token holding a line break or another control character could add a
// header of its own to a request: such a token is never sent.
export function isSendableToken(value: string): boolean {
  for (let i = 0; i < value.length; i++) {
    const code = value.charCodeAt(i);
    if (code < 0x20 || code === 0x7f) return false;
  }
  return true;
}

export const UNSENDABLE_TOKEN = 'Token tidak valid: mengandung karakter kontrol.';

// The sign-in token, or null when the user is not signed in to the cloud.
export function getToken(): string | null {
  return token;
}

// Loads the stored token into memory; main.tsx waits for it before the first
// drawing, so every reader of getToken sees it from the start.
export async function loadStoredToken(): Promise<void> {
  let stored: string | null = null;
  try {
    stored = await inOrder(() => getSecret(TOKEN_KEY));
  } catch (error) {
    if (!isSecretStoreUnavailable(error)) console.error('Failed to read the sign-in token:', error);
  }
  token = nonEmpty(stored) ?? nonEmpty(localStorage.getItem(TOKEN_KEY));
  if (token !== null && readStoredUser() === null) {
    // A token without a signed-in user is a leftover of an interrupted sign-out.
    forgetToken();
  }
}

async function persistToken(value: string): Promise<void> {
  try {
    await inOrder(() => setSecret(TOKEN_KEY, value));
    localStorage.removeItem(TOKEN_KEY);
  } catch (error) {
    if (!isSecretStoreUnavailable(error)) throw error instanceof Error ? error : new Error(String(error));
    // No secret store on this machine: browser storage is the only place left.
    localStorage.setItem(TOKEN_KEY, value);
  }
  token = value;
}

function forgetToken(): void {
  token = null;
  localStorage.removeItem(TOKEN_KEY);
  inOrder(() => deleteSecret(TOKEN_KEY)).catch(() => undefined);
}

// ---------------------------------------------------------------------------
// Signed-in user

function nonEmpty(text: string | null | undefined): string | null {
  return typeof text === 'string' && text !== '' ? text : null;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// The user of the last sign-in, or null. A stored value that cannot be read
// counts as signed out and is removed.
export function readStoredUser(): User | null {
  const raw = localStorage.getItem(USER_KEY);
  if (raw === null || raw === '') return null;
  try {
    const user: unknown = JSON.parse(raw);
    if (isObject(user)) return user as User;
  } catch {
    // falls through to the removal
  }
  localStorage.removeItem(USER_KEY);
  return null;
}

// Stores a cloud sign-in: token first, then the user; when the user cannot be
// written the previous token is put back, so a failure stores nothing.
async function keepCloudSignIn(reply: AuthResult): Promise<void> {
  const previous = token;
  await persistToken(reply.token);
  try {
    localStorage.setItem(USER_KEY, JSON.stringify(reply.user));
  } catch (error) {
    if (previous !== null) await persistToken(previous).catch(() => undefined);
    else forgetToken();
    throw error;
  }
}

// ---------------------------------------------------------------------------
// Cloud requests

const UNREACHABLE = Symbol('unreachable');

function errorText(body: unknown): string {
  if (!isObject(body)) return 'Server error';
  return typeof body.error === 'string' ? body.error : '';
}

function isAuthReply(reply: unknown): reply is AuthResult {
  return isObject(reply) && typeof reply.token === 'string' && reply.token !== '' && isObject(reply.user);
}

async function cloudAuth(path: string, body: Record<string, string>): Promise<AuthResult | typeof UNREACHABLE> {
  const base = cloudBaseUrl();
  if (base === null) return UNREACHABLE;
  let response: Response;
  try {
    response = await fetch(base + path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
  } catch {
    // The request never got an answer (WebKit: "Load failed"): no service.
    return UNREACHABLE;
  }
  if (!response.ok) {
    let reply: unknown;
    try {
      reply = await response.json();
    } catch {
      reply = { error: 'Server error' };
    }
    throw new Error(errorText(reply));
  }
  const reply: unknown = await response.json();
  if (!isAuthReply(reply)) throw new Error('Balasan server tidak lengkap: token atau pengguna tidak ada.');
  await keepCloudSignIn(reply);
  return reply;
}

export async function apiRegister(name: string, email: string, password: string): Promise<AuthResult> {
  const result = await cloudAuth('/auth/register', { name, email, password });
  return result === UNREACHABLE ? offlineRegister(name, email, password) : result;
}

export async function apiLogin(email: string, password: string): Promise<AuthResult> {
  const result = await cloudAuth('/auth/login', { email, password });
  return result === UNREACHABLE ? offlineLogin(email, password) : result;
}

// Forgets the token and the user; the offline accounts stay.
export function apiLogout(): void {
  forgetToken();
  localStorage.removeItem(USER_KEY);
}

// ---------------------------------------------------------------------------
// Offline accounts

const PBKDF2_ITERATIONS = 600_000;

function toBase64(bytes: Uint8Array): string {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

function fromBase64(text: string): Uint8Array {
  return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
}

async function derive(password: string, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  const key = await crypto.subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations }, key, 256);
  return new Uint8Array(bits);
}

async function makeVerifier(password: string): Promise<PasswordVerifier> {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const hash = await derive(password, salt, PBKDF2_ITERATIONS);
  return { algorithm: 'PBKDF2-SHA-256', iterations: PBKDF2_ITERATIONS, salt: toBase64(salt), hash: toBase64(hash) };
}

function isVerifier(value: unknown): value is PasswordVerifier {
  return (
    isObject(value) &&
    value.algorithm === 'PBKDF2-SHA-256' &&
    Number.isSafeInteger(value.iterations) &&
    (value.iterations as number) > 0 &&
    typeof value.salt === 'string' &&
    typeof value.hash === 'string'
  );
}

async function passwordMatches(password: string, verifier: PasswordVerifier): Promise<boolean> {
  let expected: Uint8Array;
  let salt: Uint8Array;
  try {
    expected = fromBase64(verifier.hash);
    salt = fromBase64(verifier.salt);
  } catch {
    return false;
  }
  const actual = await derive(password, salt, verifier.iterations);
  if (actual.length !== expected.length) return false;
  let difference = 0;
  for (let i = 0; i < actual.length; i++) difference |= actual[i] ^ expected[i];
  return difference === 0;
}

function readOfflineAccounts(): OfflineAccount[] {
  const raw = localStorage.getItem(USERS_KEY);
  if (raw === null || raw === '') return [];
  const accounts: unknown = JSON.parse(raw);
  if (!Array.isArray(accounts)) throw new Error('Daftar akun offline tidak terbaca.');
  return accounts as OfflineAccount[];
}

// E-mail addresses name one account whatever their letter case.
function sameEmail(account: unknown, email: string): boolean {
  return isObject(account) && typeof account.email === 'string' && account.email.toLowerCase() === email.toLowerCase();
}

function publicRecord(account: OfflineAccount): User {
  return { id: account.id, name: account.name, email: account.email };
}

// An account stored before passwords were checked has no verifier; it is
// replaced by the new registration of the same address.
async function offlineRegister(name: string, email: string, password: string): Promise<AuthResult> {
  const raw = localStorage.getItem(USERS_KEY);
  const accounts = readOfflineAccounts();
  const existing = accounts.findIndex((account) => sameEmail(account, email));
  if (existing >= 0 && isVerifier(accounts[existing].password_verifier)) throw new Error(EMAIL_TAKEN);

  const account: OfflineAccount = {
    id: existing >= 0 && typeof accounts[existing].id === 'string' ? accounts[existing].id : crypto.randomUUID(),
    name,
    email,
    password_verifier: await makeVerifier(password),
  };
  if (existing >= 0) accounts[existing] = account;
  else accounts.push(account);

  const user = publicRecord(account);
  localStorage.setItem(USERS_KEY, JSON.stringify(accounts));
  try {
    localStorage.setItem(USER_KEY, JSON.stringify(user));
  } catch (error) {
    if (raw === null) localStorage.removeItem(USERS_KEY);
    else localStorage.setItem(USERS_KEY, raw);
    throw error;
  }
  return { token: OFFLINE_TOKEN, user };
}

// An unknown address is told to register; a known one with a wrong
// password, or stored before passwords were checked, is told the sign-in is
// wrong (such an account may register again).
async function offlineLogin(email: string, password: string): Promise<AuthResult> {
  const account = readOfflineAccounts().find((candidate) => sameEmail(candidate, email));
  if (!account) throw new Error(UNKNOWN_ACCOUNT);
  if (!isVerifier(account.password_verifier) || !(await passwordMatches(password, account.password_verifier))) {
    throw new Error(WRONG_PASSWORD);
  }
  const user = publicRecord(account);
  localStorage.setItem(USER_KEY, JSON.stringify(user));
  return { token: OFFLINE_TOKEN, user };
}
