import { useEffect, useState } from 'react';
import { Sparkles } from 'lucide-react';
import type { Organization } from '../../services/organization';
import { getAiSuggestions, type AccountSuggestion } from '../../services/ai';

const SUGGESTION_DELAY_MS = 500;
const SUGGESTION_MIN_LENGTH = 3;

// The advisor's accounts for a description. They follow the description after
// a quiet spell; a newer text cancels the pending call and outdates any reply
// still under way.
export function useAccountSuggestions(organization: Organization | null, description: string): AccountSuggestion[] {
  const [suggestions, setSuggestions] = useState<AccountSuggestion[]>([]);

  useEffect(() => {
    if (!organization || description.length < SUGGESTION_MIN_LENGTH) {
      setSuggestions([]);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      getAiSuggestions(organization.id, description)
        .then((reply) => {
          if (current) setSuggestions(reply.suggestions ?? []);
        })
        .catch(() => {
          if (current) setSuggestions([]);
        });
    }, SUGGESTION_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [organization, description]);

  return suggestions;
}

interface Props {
  suggestions: AccountSuggestion[];
  onChoose: (suggestion: AccountSuggestion) => void;
}

// A button per suggested account, with its side (D or K) and the advisor's confidence.
export default function AccountSuggestions({ suggestions, onChoose }: Props) {
  return (
    <div
      style={{
        marginTop: 'var(--space-lg)',
        padding: 'var(--space-md)',
        background: 'var(--color-ai-light)',
        border: '1px solid #e9e4f5',
        borderRadius: 'var(--radius-md)',
      }}
    >
      <span className="ai-badge">
        <Sparkles size={12} fill="currentColor" fillOpacity={0.2} aria-hidden="true" /> Saran AI
      </span>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 'var(--space-sm)' }}>
        {suggestions.map((suggestion, index) => (
          <button
            key={`${index}-${suggestion.account_id}`}
            type="button"
            className="btn-secondary"
            style={{ fontSize: 12, padding: '4px 10px', gap: 6 }}
            onClick={() => onChoose(suggestion)}
          >
            <span>
              {suggestion.account_code} — {suggestion.account_name}
            </span>
            {suggestion.position && (
              <span
                className="badge"
                style={
                  suggestion.position === 'debit'
                    ? { color: '#1d4ed8', background: '#dbeafe', padding: '1px 6px' }
                    : { color: '#be185d', background: '#fce7f3', padding: '1px 6px' }
                }
              >
                {suggestion.position === 'debit' ? 'D' : 'K'}
              </span>
            )}
            <span style={{ color: suggestion.confidence >= 0.8 ? 'var(--color-secondary)' : 'var(--color-warning)' }}>
              {Math.round(suggestion.confidence * 100)}%
            </span>
          </button>
        ))}
      </div>
    </div>
  );
}
