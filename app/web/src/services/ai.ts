// Advisor commands used by the journal and closing screens.
import { invoke } from './bridge';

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

export function getAiSuggestions(organizationId: string, description: string): Promise<SuggestionsResponse> {
  return invoke<SuggestionsResponse>('get_ai_suggestions', { organizationId, description });
}

export function getAiValidation(organizationId: string, periodStart: string, periodEnd: string): Promise<ValidationResponse> {
  return invoke<ValidationResponse>('get_ai_validation', { organizationId, periodStart, periodEnd });
}

export interface InsightResponse {
  narrative: string;
  highlights: string[];
  ai_available: boolean;
}

export function getAiInsight(organizationId: string): Promise<InsightResponse> {
  return invoke<InsightResponse>('get_ai_insight', { organizationId });
}
