// The advisor: questions (the cloud service first, the back end's offline
// advisor otherwise), the monthly insight, period validation, account
// suggestions while typing, and document reading by the cloud service.
import { invoke } from './bridge';
import { getToken, OFFLINE_TOKEN } from './cloudAccount';
import { cloudBaseUrl, mayCarryToken } from './config';

export interface AccountSuggestion {
  account_id: string;
  account_code: string;
  account_name: string;
  confidence: number;
  reasoning: string | null;
  position: 'debit' | 'kredit' | null;
}

export interface SuggestionsResponse {
  suggestions: AccountSuggestion[];
  ai_available: boolean;
  provider: string;
}

export interface ValidationIssue {
  id: string;
  description: string;
  severity: 'danger' | 'warning' | 'info' | string;
  recommendation: string;
}

export interface ValidationResponse {
  anomalies: ValidationIssue[];
  ai_available: boolean;
}

export interface InsightResponse {
  narrative: string;
  highlights: string[];
  ai_available: boolean;
}

export interface AdvisorAnswer {
  message: string;
  data_references: string[];
  ai_available?: boolean;
  provider?: string;
  [key: string]: unknown;
}

export function getAiSuggestions(organizationId: string, description: string): Promise<SuggestionsResponse> {
  return invoke<SuggestionsResponse>('get_ai_suggestions', { organizationId, description });
}

export function getAiValidation(organizationId: string, periodStart: string, periodEnd: string): Promise<ValidationResponse> {
  return invoke<ValidationResponse>('get_ai_validation', { organizationId, periodStart, periodEnd });
}

export function getAiInsight(organizationId: string): Promise<InsightResponse> {
  return invoke<InsightResponse>('get_ai_insight', { organizationId });
}

export function askAiAdvisor(organizationId: string, question: string): Promise<AdvisorAnswer> {
  return invoke<AdvisorAnswer>('ask_ai_advisor', { organizationId, question });
}

// ---------------------------------------------------------------------------
// Cloud requests

// A cloud question that has not been answered by then is given up, and the
// offline advisor answers instead: without a limit a silent server would keep
// the chat waiting for good.
export const CLOUD_ASK_TIMEOUT_MS = 30_000;

export const CLOUD_REFUSAL = 'Permintaan ditolak oleh server AI (batas penggunaan tercapai atau akses tidak diizinkan). Coba lagi nanti.';
export const OCR_NEEDS_SIGN_IN = 'Scan dokumen membutuhkan login ke akun cloud Bukira. Silakan masuk dengan akun cloud terlebih dahulu.';
export const OCR_UNSAFE_ADDRESS = 'Alamat server cloud tidak aman (bukan https), dokumen tidak dikirim.';

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// The cloud token, unless there is none or it is the offline sign-in's.
function cloudToken(): string | null {
  const token = getToken();
  return token && token !== OFFLINE_TOKEN ? token : null;
}

// The refusal text of a 403 or 429 reply: its JSON `error` when not empty.
async function refusalText(response: Response): Promise<string> {
  try {
    const body: unknown = await response.json();
    if (isObject(body) && typeof body.error === 'string' && body.error !== '') return body.error;
  } catch {
    // not JSON: the fixed sentence
  }
  return CLOUD_REFUSAL;
}

function isAnswer(value: unknown): value is AdvisorAnswer {
  return (
    isObject(value) &&
    typeof value.message === 'string' &&
    Array.isArray(value.data_references) &&
    value.data_references.every((reference) => typeof reference === 'string')
  );
}

// The cloud's answer or refusal; null when the cloud cannot answer (no safe
// address, a failed connection, the time limit, another status, a reply that
// is not an answer), so that the offline advisor answers instead.
async function askCloud(organizationId: string, question: string, token: string): Promise<AdvisorAnswer | null> {
  const base = cloudBaseUrl();
  if (base === null || !mayCarryToken(base)) return null;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), CLOUD_ASK_TIMEOUT_MS);
  try {
    const response = await fetch(`${base}/ai/ask`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ question, organization_id: organizationId }),
      signal: controller.signal,
    });
    if (response.status === 403 || response.status === 429) {
      return { message: await refusalText(response), data_references: [], ai_available: false };
    }
    if (!response.ok) return null;
    const reply: unknown = await response.json();
    return isAnswer(reply) ? reply : null;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

// Answers a question; never fails.
export async function askAI(organizationId: string, question: string): Promise<AdvisorAnswer> {
  const token = cloudToken();
  if (token) {
    const answer = await askCloud(organizationId, question, token);
    if (answer) return answer;
  }
  try {
    return await askAiAdvisor(organizationId, question);
  } catch (error) {
    return { message: `Maaf, terjadi kesalahan: ${errorText(error)}`, data_references: [], ai_available: false };
  }
}

// ---------------------------------------------------------------------------
// Document reading

export interface ScanItem {
  description: string;
  quantity: number | null;
  unit_price: number | null;
  amount: number | null;
}

export interface ScanResult {
  success: boolean;
  ai_available: boolean;
  vendor: string | null;
  date: string | null;
  total: number | null;
  items: ScanItem[];
  raw_text: string | null;
  message?: string;
  [key: string]: unknown;
}

export function scanFailure(message: string): ScanResult {
  return { success: false, ai_available: false, vendor: null, date: null, total: null, items: [], raw_text: null, message };
}

const BASE64_SLICE = 32_768;

// Standard Base64 of the bytes; the text of one character per byte is built
// in slices so that no single call gets a longer argument list.
export function bytesToBase64(bytes: ArrayLike<number>): string {
  let binary = '';
  for (let start = 0; start < bytes.length; start += BASE64_SLICE) {
    const slice = Array.prototype.slice.call(bytes, start, start + BASE64_SLICE) as number[];
    binary += String.fromCharCode(...slice);
  }
  return btoa(binary);
}

// The image format the cloud service is told, from the file's extension.
export function imageFormat(path: string): string {
  const dot = path.lastIndexOf('.');
  const extension = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  if (extension === 'jpg') return 'jpeg';
  if (extension === 'png' || extension === 'webp' || extension === 'gif') return extension;
  return 'jpeg';
}

// Reads the file through the back end and sends it to the cloud service.
// Throws when the file cannot be read, the service cannot be reached or its
// success reply is not JSON.
export async function ocrDocument(organizationId: string, filePath: string): Promise<ScanResult> {
  const token = cloudToken();
  if (!token) return scanFailure(OCR_NEEDS_SIGN_IN);
  const base = cloudBaseUrl();
  if (base === null) return scanFailure(OCR_NEEDS_SIGN_IN);
  if (!mayCarryToken(base)) return scanFailure(OCR_UNSAFE_ADDRESS);
  const bytes = await invoke<number[]>('read_file_bytes', { path: filePath });
  const response = await fetch(`${base}/ai/ocr`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ image_base64: bytesToBase64(bytes), format: imageFormat(filePath), organization_id: organizationId }),
  });
  if (response.ok) return (await response.json()) as ScanResult;
  if (response.status === 403 || response.status === 429) return scanFailure(await refusalText(response));
  return scanFailure(`Gagal memproses dokumen (HTTP ${response.status}).`);
}
