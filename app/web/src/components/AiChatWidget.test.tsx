import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { AiChatWidget, followResize, panelPosition } from './AiChatWidget';
import { installFakeBridge, resetStore, testOrganization, type FakeBridge } from '../test/bridgeFake';
import { useAppStore } from '../store/appStore';

let bridge: FakeBridge;
let answer: () => unknown;

beforeEach(() => {
  localStorage.clear();
  resetStore({ organization: testOrganization, user: { name: 'Ani' } });
  answer = () => ({ message: '📊 **Ringkasan**\n\nbaris <b>dua</b>', data_references: ['data lokal'], ai_available: true });
  bridge = installFakeBridge({ ask_ai_advisor: () => answer() });
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1200 });
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 });
});

afterEach(() => {
  cleanup();
  delete window.webkit;
});

const openButton = () => screen.getByRole('button', { name: 'Buka Asisten AI' });

describe('AiChatWidget', () => {
  it('shows nothing without an organisation', () => {
    resetStore({ organization: null });
    const { container } = render(<AiChatWidget />);
    expect(container).toBeEmptyDOMElement();
  });

  it('sits 24 px from the corner and opens on a plain click', () => {
    render(<AiChatWidget />);
    expect(openButton().style.left).toBe('1124px');
    expect(openButton().style.top).toBe('724px');
    fireEvent.mouseDown(openButton(), { clientX: 1130, clientY: 730 });
    fireEvent.mouseUp(window);
    fireEvent.click(openButton());
    expect(useAppStore.getState().aiChatOpen).toBe(true);
    expect(screen.getByText('Halo! Saya asisten AI Bukira. Tanyakan apa saja tentang keuangan usaha Anda.')).toBeInTheDocument();
  });

  it('is dragged within the window without opening', () => {
    render(<AiChatWidget />);
    fireEvent.mouseDown(openButton(), { clientX: 1130, clientY: 730 });
    fireEvent.mouseMove(window, { clientX: -500, clientY: 10 });
    fireEvent.mouseUp(window);
    fireEvent.click(openButton());
    expect(useAppStore.getState().aiChatOpen).toBe(false);
    expect(openButton().style.left).toBe('0px');
    expect(openButton().style.top).toBe('4px');
    act(() => {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 40 });
      window.dispatchEvent(new Event('resize'));
    });
    expect(openButton().style.left).toBe('-12px');
  });

  it('keeps the corner it is nearer to when the window is resized', () => {
    render(<AiChatWidget />);
    act(() => {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1920 });
      Object.defineProperty(window, 'innerHeight', { configurable: true, value: 1080 });
      window.dispatchEvent(new Event('resize'));
    });
    expect([openButton().style.left, openButton().style.top]).toEqual(['1844px', '1004px']);
  });

  it.each([
    { name: 'the bottom right corner, as the window grows', at: { x: 924, y: 724 }, after: { width: 1920, height: 1080 }, to: { x: 1844, y: 1004 } },
    { name: 'the bottom right corner, as the window shrinks', at: { x: 924, y: 724 }, after: { width: 640, height: 480 }, to: { x: 564, y: 404 } },
    { name: 'the top left corner', at: { x: 16, y: 20 }, after: { width: 1920, height: 1080 }, to: { x: 16, y: 20 } },
    { name: 'the left edge, low down', at: { x: 16, y: 724 }, after: { width: 1920, height: 1080 }, to: { x: 16, y: 1004 } },
    { name: 'the top left, in a window narrower than the button', at: { x: 0, y: 0 }, after: { width: 40, height: 800 }, to: { x: -12, y: 0 } },
  ])('keeps its distance to $name', ({ at, after, to }) => {
    expect(followResize(at, { width: 1000, height: 800 }, after)).toEqual(to);
  });

  it('places the panel inside the window', () => {
    expect(panelPosition(0, 0, 1200)).toEqual({ left: 16, top: 16 });
    expect(panelPosition(1124, 724, 1200)).toEqual({ left: 804, top: 188 });
  });

  it('asks, shows the answer as text with its sources, and keeps the conversation', async () => {
    useAppStore.setState({ aiChatOpen: true });
    render(<AiChatWidget />);
    const field = screen.getByPlaceholderText('Tanya sesuatu...');
    const send = screen.getByRole('button', { name: 'Kirim' });
    expect(send).toBeDisabled();
    fireEvent.change(field, { target: { value: '   ' } });
    expect(send).toBeDisabled();
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(bridge.calls).toEqual([]);

    let release: (value: unknown) => void = () => undefined;
    answer = () => new Promise((resolve) => (release = resolve));
    fireEvent.change(field, { target: { value: ' halo ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(await screen.findByText('Sedang berpikir...')).toBeInTheDocument();
    expect(field).toBeDisabled();
    expect(screen.getByText(' halo ', { normalizer: (t) => t })).toBeInTheDocument();
    expect(bridge.argsOf('ask_ai_advisor')).toEqual([{ organizationId: testOrganization.id, question: ' halo ' }]);

    await act(async () => release({ message: 'A **tebal** <img src=x onerror=alert(1)>\nB', data_references: ['data lokal', 'jurnal'] }));
    const bold = await screen.findByText('tebal');
    expect(bold.tagName).toBe('STRONG');
    expect(bold.parentElement?.textContent).toBe('A tebal <img src=x onerror=alert(1)>\nB');
    expect(document.querySelector('.ai-chat-messages img')).toBeNull();
    expect(screen.getByText('Sumber: data lokal, jurnal')).toBeInTheDocument();
    expect(screen.queryByText('Sedang berpikir...')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Tutup chat' }));
    fireEvent.click(openButton());
    expect(screen.getByText('tebal')).toBeInTheDocument();
  });

  it('shows no sources line for an answer without references', async () => {
    answer = () => ({ message: 'Kuota habis', data_references: [] });
    useAppStore.setState({ aiChatOpen: true });
    render(<AiChatWidget />);
    fireEvent.change(screen.getByPlaceholderText('Tanya sesuatu...'), { target: { value: 'kas' } });
    fireEvent.click(screen.getByRole('button', { name: 'Kirim' }));
    await waitFor(() => expect(screen.getByText('Kuota habis')).toBeInTheDocument());
    expect(screen.queryByText(/^Sumber:/)).toBeNull();
  });
});
