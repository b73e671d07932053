import { Component, type ErrorInfo, type ReactNode } from 'react';

interface ErrorBoundaryProps {
  children: ReactNode;
  onReset?: () => void;
}

interface ErrorBoundaryState {
  hasError: boolean;
  error: unknown;
}

function messageOf(error: unknown): string {
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return 'Kesalahan tidak diketahui';
}

// Catches a failure while the wrapped screen is drawn and shows a panel whose
// "Coba Lagi" leaves it; choosing another page meanwhile does not.
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { hasError: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('App Error:', error, info.componentStack);
  }

  private retry = () => {
    this.setState({ hasError: false, error: null });
    this.props.onReset?.();
  };

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div style={{ padding: 40, textAlign: 'center' }}>
        <h2 style={{ color: 'var(--color-danger)', marginBottom: 12 }}>Terjadi Kesalahan</h2>
        <p style={{ color: 'var(--color-neutral-600)', marginBottom: 16 }}>{messageOf(this.state.error)}</p>
        <button type="button" className="btn-primary" onClick={this.retry}>
          Coba Lagi
        </button>
      </div>
    );
  }
}
