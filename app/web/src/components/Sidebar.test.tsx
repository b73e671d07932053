import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../test/bridgeFake';
import { initialAppState, useAppStore } from '../store/appStore';
import { navSections, Sidebar } from './Sidebar';

const ALL_PAGES = [...navSections.flatMap((section) => section.items.map((item) => item.id)), 'settings'];

beforeEach(() => {
  localStorage.clear();
  useAppStore.setState(initialAppState());
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const items = () => Array.from(document.querySelectorAll<HTMLElement>('.nav-item'));
const marked = () => items().filter((item) => item.classList.contains('active'));
const item = (label: string) => screen.getByText(label).closest('.nav-item') as HTMLElement;
const variant = (element: HTMLElement) => element.querySelector('svg')!.getAttribute('data-variant');

describe('Sidebar', () => {
  it('has the four groups of 16 items and the settings item, one per page id', () => {
    render(<Sidebar />);
    expect(items()).toHaveLength(17);
    expect(new Set(ALL_PAGES).size).toBe(17);
    expect(Array.from(document.querySelectorAll('.sidebar-section-label')).map((label) => label.textContent)).toEqual([
      'TRANSAKSI',
      'AKUNTANSI',
      'LAINNYA',
    ]);
  });

  it('starts on the dashboard with only its item marked and filled', () => {
    render(<Sidebar />);
    expect(marked()).toEqual([item('Dashboard')]);
    expect(item('Dashboard')).toHaveAttribute('aria-current', 'page');
    expect(items().filter((element) => element.hasAttribute('aria-current'))).toHaveLength(1);
    expect(items().map(variant).filter((v) => v === 'filled')).toHaveLength(1);
  });

  it.each([
    ['settings', ['Pengaturan']],
    ['audit', ['Aktivitas']],
    ['scheduled', ['Berulang']],
    ['no-such-page', []],
    ['Journal', []],
  ])('on page %s marks %j', (page, labels) => {
    act(() => useAppStore.getState().navigate(page));
    render(<Sidebar />);
    expect(marked().map((element) => element.textContent)).toEqual(labels);
  });

  it('follows the inputs the root passes', () => {
    const onNavigate = vi.fn();
    render(<Sidebar activePage="bank" onNavigate={onNavigate} />);
    expect(marked().map((element) => element.textContent)).toEqual(['Bank']);
    fireEvent.click(item('Bank'));
    expect(onNavigate).toHaveBeenCalledWith('bank');
    expect(useAppStore.getState().activePage).toBe('dashboard');
  });

  it('a click or Enter navigates; Space does nothing', () => {
    render(<Sidebar />);
    fireEvent.click(item('Kontak'));
    expect(useAppStore.getState().activePage).toBe('contacts');
    fireEvent.keyDown(item('Jurnal Umum'), { key: ' ' });
    expect(useAppStore.getState().activePage).toBe('contacts');
    fireEvent.keyDown(item('Jurnal Umum'), { key: 'Enter' });
    expect(useAppStore.getState().activePage).toBe('journal');
  });

  it('gives only "Jurnal Umum" and "Aset" a hover text', () => {
    render(<Sidebar />);
    expect(items().filter((element) => element.title).map((element) => [element.textContent, element.title])).toEqual([
      ['Jurnal Umum', 'Catatan semua transaksi'],
      ['Aset', 'Aset tetap & sewa dibayar dimuka'],
    ]);
  });

  it.each([
    ['MacIntel', '⌘N Jurnal · ⌘/ AI · ⌘1-9 Nav'],
    ['Linux x86_64', 'Ctrl+N Jurnal · Ctrl+/ AI · Ctrl+1-9 Nav'],
  ])('on platform %s the hint reads %s', (platform, hint) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    render(<Sidebar />);
    expect(screen.getByTitle('Keyboard Shortcuts').textContent).toBe(hint);
    expect(screen.getByText('v0.2.9')).toBeInTheDocument();
  });

  it('opens the maker\'s site from the credit line', () => {
    window.__BUKIRA_CONFIG__ = { websiteUrl: 'https://bukira.test' };
    const bridge = installFakeBridge({ 'plugin:shell|open': () => null });
    render(<Sidebar />);
    fireEvent.click(screen.getByText('Lintoska × Quenalo'));
    expect(bridge.argsOf('plugin:shell|open')).toEqual([{ path: 'https://bukira.test' }]);
  });
});
