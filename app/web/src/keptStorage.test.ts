import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import keptStorageScript from '../public/kept-storage.js?raw';

declare global {
  interface Window {
    __BUKIRA_KEPT_STORAGE__?: Record<string, string> | null;
    __bukira_take_storage?: () => string;
  }
}

const { setItem, removeItem, clear } = Storage.prototype;
let told: unknown[];

// The window's start-up script as the window runs it, with what it kept.
function runWithKept(kept: Record<string, string> | null) {
  window.__BUKIRA_KEPT_STORAGE__ = kept;
  new Function(keptStorageScript)();
}

const stored = () => Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)]));

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  told = [];
  const postMessage = vi.fn(async (text: string) => {
    told.push(text);
    return null;
  });
  window.webkit = { messageHandlers: { bukiraStorage: { postMessage } } };
});

afterEach(() => {
  Object.assign(Storage.prototype, { setItem, removeItem, clear });
  delete window.webkit;
  delete window.__bukira_take_storage;
  localStorage.clear();
});

describe('the page storage the window keeps', () => {
  it('is given back before the page reads it: kept values win, values the window never kept go, nothing is told', () => {
    // WebKit lost the last sign-in and still holds a value removed since.
    localStorage.setItem('bukira-theme', 'light');
    localStorage.setItem('bukira-last-pull', '2026-01-01T00:00:00Z');
    const kept = { 'bukira-theme': 'dark', 'bukira-user': '{"name":"Sari"}', 'bukira-sync-queue': '[]' };
    runWithKept(kept);
    expect(stored()).toEqual(kept);
    expect(window.__BUKIRA_KEPT_STORAGE__).toBeUndefined();
    expect(told).toEqual([]);
    expect(JSON.parse(window.__bukira_take_storage!())).toEqual(kept);
  });

  it('is taken whole from the page when the window keeps nothing yet', () => {
    localStorage.setItem('bukira-theme', 'dark');
    localStorage.setItem('bukira-user', '{"name":"Sari"}');
    runWithKept(null);
    expect(told).toEqual(['all {"bukira-theme":"dark","bukira-user":"{\\"name\\":\\"Sari\\"}"}']);
    expect(stored()).toEqual({ 'bukira-theme': 'dark', 'bukira-user': '{"name":"Sari"}' });
  });

  it('hears of every change as it is made, and of nothing that did not change the page storage', () => {
    runWithKept({ 'bukira-device-id': 'd-1' });
    const tooLarge = 'x'.repeat(6 * 1024 * 1024);
    const steps: [() => void, unknown[]][] = [
      [() => localStorage.setItem('bukira-theme', 'dark'), ['set "bukira-theme"\ndark']],
      [() => localStorage.setItem('bukira-count', 3 as unknown as string), ['set "bukira-count"\n3']],
      [() => localStorage.setItem('kunci "baru"', 'baris\nkedua'), ['set "kunci \\"baru\\""\nbaris\nkedua']],
      [() => localStorage.removeItem('bukira-theme'), ['remove "bukira-theme"']],
      [() => sessionStorage.setItem('bukira-hold-page-script', '1'), []],
      [() => expect(() => localStorage.setItem('bukira-sync-queue', tooLarge)).toThrow(), []],
      [() => localStorage.clear(), ['clear']],
    ];
    for (const [step, expected] of steps) {
      told = [];
      step();
      expect(told).toEqual(expected);
    }
    expect(stored()).toEqual({});
    expect(sessionStorage.getItem('bukira-hold-page-script')).toBe('1');
  });

  it('is left alone outside the desktop window', () => {
    delete window.webkit;
    localStorage.setItem('bukira-theme', 'light');
    runWithKept({ 'bukira-theme': 'dark' });
    expect(Storage.prototype.setItem).toBe(setItem);
    expect(localStorage.getItem('bukira-theme')).toBe('light');
  });
});
