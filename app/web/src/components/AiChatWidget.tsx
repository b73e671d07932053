import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent as ReactMouseEvent } from 'react';
import { Bot, Send, TriangleAlert, X } from 'lucide-react';
import { askAI } from '../services/ai';
import { useAppStore } from '../store/appStore';
import { AdvisorText } from './AdvisorText';

export interface ChatMessage {
  id: number;
  role: 'user' | 'assistant';
  content: string;
  dataRefs?: string[];
}

const GREETING = 'Halo! Saya asisten AI Bukira. Tanyakan apa saja tentang keuangan usaha Anda.';
const BUTTON = 52;
const MARGIN = 24;
const GRADIENT = 'linear-gradient(135deg, #1e293b, #334155)';

function clamp(value: number, max: number): number {
  return Math.min(Math.max(value, 0), Math.max(max, 0));
}

interface Size {
  width: number;
  height: number;
}

// The button's corner after the window went from `before` to `after`: it
// keeps its distance to the edges it is nearer to (the bottom right corner
// it starts in stays its corner when the window grows), and no part of it
// leaves the window's right or bottom edge.
export function followResize(position: { x: number; y: number }, before: Size, after: Size): { x: number; y: number } {
  const fromRight = position.x + BUTTON / 2 > before.width / 2;
  const fromBottom = position.y + BUTTON / 2 > before.height / 2;
  const x = fromRight ? position.x + after.width - before.width : position.x;
  const y = fromBottom ? position.y + after.height - before.height : position.y;
  return { x: Math.min(Math.max(x, 0), after.width - BUTTON), y: Math.min(Math.max(y, 0), after.height - BUTTON) };
}

// The panel's corner for a button at (x, y).
export function panelPosition(x: number, y: number, windowWidth: number): { left: number; top: number } {
  return { left: Math.max(Math.min(x - 276, windowWidth - 396), 16), top: Math.max(16, y - 536) };
}

// The floating advisor: a button that can be dragged anywhere and a chat panel
// above it. The conversation lives as long as the widget.
export function AiChatWidget() {
  const organization = useAppStore((s) => s.organization);
  const open = useAppStore((s) => s.aiChatOpen);
  const toggleAiChat = useAppStore((s) => s.toggleAiChat);

  const [messages, setMessages] = useState<ChatMessage[]>(() => [{ id: Date.now(), role: 'assistant', content: GREETING }]);
  const [input, setInput] = useState('');
  const [waiting, setWaiting] = useState(false);
  const [position, setPosition] = useState(() => ({ x: window.innerWidth - BUTTON - MARGIN, y: window.innerHeight - BUTTON - MARGIN }));
  const [dragging, setDragging] = useState(false);
  const offset = useRef({ x: 0, y: 0 });
  const moved = useRef(false);
  const end = useRef<HTMLDivElement>(null);

  const windowSize = useRef<Size>({ width: window.innerWidth, height: window.innerHeight });
  useEffect(() => {
    const onResize = () => {
      const before = windowSize.current;
      const after = { width: window.innerWidth, height: window.innerHeight };
      windowSize.current = after;
      setPosition((p) => followResize(p, before, after));
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  useEffect(() => {
    if (!dragging) return;
    const onMove = (event: MouseEvent) => {
      moved.current = true;
      setPosition({
        x: clamp(event.clientX - offset.current.x, window.innerWidth - BUTTON),
        y: clamp(event.clientY - offset.current.y, window.innerHeight - BUTTON),
      });
    };
    const onUp = () => setDragging(false);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  }, [dragging]);

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [messages, waiting, open]);

  const startDrag = (event: ReactMouseEvent) => {
    moved.current = false;
    offset.current = { x: event.clientX - position.x, y: event.clientY - position.y };
    event.preventDefault();
    setDragging(true);
  };

  const clickButton = () => {
    if (!moved.current) toggleAiChat();
  };

  const send = useCallback(async () => {
    if (input.trim() === '' || !organization || waiting) return;
    const question = input;
    setMessages((list) => [...list, { id: Date.now(), role: 'user', content: question }]);
    setInput('');
    setWaiting(true);
    try {
      const answer = await askAI(organization.id, question);
      setMessages((list) => [
        ...list,
        { id: Date.now() + 1, role: 'assistant', content: answer.message, dataRefs: answer.data_references },
      ]);
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      setMessages((list) => [...list, { id: Date.now() + 1, role: 'assistant', content: `Maaf, terjadi kesalahan: ${text}` }]);
    } finally {
      setWaiting(false);
    }
  }, [input, organization, waiting]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void send();
    }
  };

  if (!organization) return null;

  if (!open) {
    return (
      <button
        type="button"
        aria-label="Buka Asisten AI"
        className="ai-chat-button"
        onMouseDown={startDrag}
        onClick={clickButton}
        style={{
          position: 'fixed',
          left: position.x,
          top: position.y,
          width: BUTTON,
          height: BUTTON,
          borderRadius: '50%',
          border: 'none',
          zIndex: 1000,
          background: GRADIENT,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          cursor: dragging ? 'grabbing' : 'grab',
        }}
      >
        <Bot size={24} color="#38bdf8" fill="#38bdf8" fillOpacity={0.25} aria-hidden="true" />
      </button>
    );
  }

  const { left, top } = panelPosition(position.x, position.y, window.innerWidth);
  return (
    <div
      role="dialog"
      aria-label="Asisten AI"
      className="ai-chat-panel"
      style={{
        position: 'fixed',
        left,
        top,
        width: 380,
        height: 520,
        maxWidth: 'calc(100vw - 48px)',
        maxHeight: 'calc(100vh - 48px)',
        zIndex: 1001,
        display: 'flex',
        flexDirection: 'column',
        background: 'var(--color-surface, #fff)',
        border: '1px solid var(--color-neutral-200)',
        borderRadius: 16,
        boxShadow: '0 20px 50px rgba(15, 23, 42, 0.25)',
        overflow: 'hidden',
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '12px 14px', background: GRADIENT, color: '#fff' }}>
        <Bot size={18} fill="currentColor" fillOpacity={0.25} aria-hidden="true" />
        <span style={{ fontWeight: 600, fontSize: 14, flex: 1 }}>Asisten AI</span>
        <button
          type="button"
          aria-label="Tutup chat"
          onClick={toggleAiChat}
          style={{
            width: 28,
            height: 28,
            borderRadius: '50%',
            border: 'none',
            background: 'rgba(255, 255, 255, 0.12)',
            color: '#fff',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            cursor: 'pointer',
          }}
        >
          <X size={16} strokeWidth={3} aria-hidden="true" />
        </button>
      </div>

      <div className="ai-chat-messages" style={{ flex: 1, overflowY: 'auto', padding: 14, display: 'flex', flexDirection: 'column', gap: 10 }}>
        {messages.map((message) => (
          <ChatBubble key={message.id} message={message} />
        ))}
        {waiting && <ChatBubble message={{ id: -1, role: 'assistant', content: 'Sedang berpikir...' }} pending />}
        <div ref={end} />
      </div>

      <div style={{ display: 'flex', gap: 8, padding: '10px 12px', borderTop: '1px solid var(--color-neutral-100)' }}>
        <input
          type="text"
          aria-label="Pertanyaan"
          placeholder="Tanya sesuatu..."
          value={input}
          disabled={waiting}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={onKeyDown}
          style={{ flex: 1, borderRadius: 999, border: '1px solid var(--color-neutral-200)', padding: '8px 14px', fontSize: 13 }}
        />
        <button
          type="button"
          aria-label="Kirim"
          disabled={waiting || input.trim() === ''}
          onClick={() => void send()}
          style={{
            width: 34,
            height: 34,
            borderRadius: '50%',
            border: 'none',
            background: 'var(--color-primary)',
            color: '#fff',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          <Send size={16} aria-hidden="true" />
        </button>
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 4, padding: '0 12px 8px', fontSize: 10, color: 'var(--color-neutral-400)' }}>
        <TriangleAlert size={10} fill="currentColor" fillOpacity={0.25} aria-hidden="true" />
        Respons bersifat saran, bukan pengganti konsultasi profesional.
      </div>
    </div>
  );
}

function ChatBubble({ message, pending = false }: { message: ChatMessage; pending?: boolean }) {
  const mine = message.role === 'user';
  return (
    <div className={`ai-chat-message ${message.role}`} style={{ display: 'flex', gap: 8, justifyContent: mine ? 'flex-end' : 'flex-start' }}>
      {!mine && (
        <div
          style={{
            width: 24,
            height: 24,
            flex: '0 0 24px',
            borderRadius: '50%',
            background: GRADIENT,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          <Bot size={14} color="#38bdf8" aria-hidden="true" />
        </div>
      )}
      <div style={{ maxWidth: '80%' }}>
        <div
          className="ai-chat-bubble"
          style={{
            whiteSpace: 'pre-wrap',
            overflowWrap: 'anywhere',
            fontSize: 13,
            lineHeight: 1.5,
            padding: '8px 12px',
            borderRadius: 12,
            background: mine ? 'var(--color-primary)' : 'var(--color-neutral-100)',
            color: mine ? '#fff' : pending ? 'var(--color-neutral-400)' : 'var(--color-neutral-800)',
          }}
        >
          {mine ? message.content : <AdvisorText text={message.content} />}
        </div>
        {message.dataRefs && message.dataRefs.length > 0 && (
          <div style={{ fontSize: 10, color: 'var(--color-neutral-400)', marginTop: 2 }}>Sumber: {message.dataRefs.join(', ')}</div>
        )}
      </div>
    </div>
  );
}
