import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { initialAppState, useAppStore, type AppActions } from '../../store/appStore';
import LoginScreen from './LoginScreen';

const actions = { login: useAppStore.getState().login, register: useAppStore.getState().register };
let login: Mock<AppActions['login']>;
let register: Mock<AppActions['register']>;

beforeEach(() => {
  localStorage.clear();
  login = vi.fn(async () => undefined);
  register = vi.fn(async () => undefined);
  useAppStore.setState({ ...initialAppState(), login, register });
});

afterEach(() => {
  cleanup();
  useAppStore.setState(actions);
});

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const message = () => screen.queryByRole('alert')?.textContent ?? null;
const mainButton = () => screen.getAllByRole('button').at(-1)!;

interface Form {
  name?: string;
  email?: string;
  password?: string;
  confirmation?: string;
}

function fill(mode: 'login' | 'register', form: Form) {
  render(<LoginScreen />);
  if (mode === 'register') fireEvent.click(screen.getByRole('tab', { name: 'Daftar' }));
  if (form.name !== undefined) type('Nama Lengkap', form.name);
  if (form.email !== undefined) type('Email', form.email);
  if (form.password !== undefined) type('Password', form.password);
  if (form.confirmation !== undefined) type('Konfirmasi Password', form.confirmation);
  fireEvent.click(mainButton());
}

describe('sign-in validation', () => {
  it.each([
    ['login', { email: '', password: 'x' }, 'Email dan password wajib diisi.'],
    ['login', { email: 'a@b.c', password: '' }, 'Email dan password wajib diisi.'],
    ['register', { name: '', email: 'a@b.c', password: 'rahasia1', confirmation: 'rahasia1' }, 'Semua field wajib diisi.'],
    ['register', { name: 'Sari', email: '', password: 'rahasia1', confirmation: 'rahasia1' }, 'Semua field wajib diisi.'],
    ['register', { name: 'Sari', email: 'a@b.c', password: '', confirmation: '' }, 'Semua field wajib diisi.'],
    ['register', { name: 'Sari', email: 'a@b.c', password: 'rahasia1', confirmation: 'rahasia2' }, 'Password dan konfirmasi tidak cocok.'],
    ['register', { name: 'Sari', email: 'a@b.c', password: 'abc', confirmation: 'abd' }, 'Password dan konfirmasi tidak cocok.'],
    ['register', { name: 'Sari', email: 'a@b.c', password: 'rahasia1' }, 'Password dan konfirmasi tidak cocok.'],
    ['register', { name: 'Sari', email: 'a@b.c', password: '12345', confirmation: '12345' }, 'Password minimal 6 karakter.'],
  ] as const)('%s with %j reads %s and sends nothing', (mode, form, expected) => {
    fill(mode, form);
    expect(message()).toBe(expected);
    expect(login).not.toHaveBeenCalled();
    expect(register).not.toHaveBeenCalled();
  });

  it.each([
    ['login', { email: 'a@b.c', password: 'x' }, () => expect(login).toHaveBeenCalledWith('a@b.c', 'x')],
    ['register', { name: '   ', email: 'a@b.c', password: '123456', confirmation: '123456' }, () =>
      expect(register).toHaveBeenCalledWith('   ', 'a@b.c', '123456')],
  ] as const)('%s with %j is sent as typed', async (mode, form, check) => {
    fill(mode, form);
    await waitFor(check);
    expect(message()).toBeNull();
  });
});

describe('sign-in screen', () => {
  it('shows a failure in its text form, keeps the fields and ends busy', async () => {
    let fail!: (error: Error) => void;
    login.mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    fill('login', { email: 'sari@toko.id', password: 'rahasia1' });
    expect(mainButton()).toHaveTextContent('Memproses...');
    expect(mainButton()).toBeDisabled();

    fail(new Error('Akun tidak ditemukan. Silakan daftar terlebih dahulu.'));
    await waitFor(() => expect(message()).toBe('Error: Akun tidak ditemukan. Silakan daftar terlebih dahulu.'));
    expect(mainButton()).toHaveTextContent('Masuk');
    expect(field('Email').value).toBe('sari@toko.id');
  });

  it('an empty failure message reads just "Error"', async () => {
    login.mockRejectedValue(new Error(''));
    fill('login', { email: 'a@b.c', password: 'x' });
    await waitFor(() => expect(message()).toBe('Error'));
  });

  it('switching modes clears the message and keeps every typed value', () => {
    fill('register', { name: 'Sari', email: 'a@b.c', password: '1', confirmation: '2' });
    expect(message()).not.toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Masuk' }));
    expect(message()).toBeNull();
    expect(field('Password').value).toBe('1');
    fireEvent.click(screen.getByRole('tab', { name: 'Daftar' }));
    expect([field('Nama Lengkap').value, field('Konfirmasi Password').value]).toEqual(['Sari', '2']);
  });

  it('Enter in the password field runs the current mode, in the confirmation field the registration', async () => {
    render(<LoginScreen />);
    type('Email', 'a@b.c');
    type('Password', 'rahasia1');
    fireEvent.keyDown(field('Email'), { key: 'Enter' });
    expect(login).not.toHaveBeenCalled();
    fireEvent.keyDown(field('Password'), { key: 'Enter' });
    await waitFor(() => expect(login).toHaveBeenCalledTimes(1));

    fireEvent.click(screen.getByRole('tab', { name: 'Daftar' }));
    type('Nama Lengkap', 'Sari');
    type('Konfirmasi Password', 'rahasia1');
    fireEvent.keyDown(field('Konfirmasi Password'), { key: 'Enter' });
    await waitFor(() => expect(register).toHaveBeenCalledWith('Sari', 'a@b.c', 'rahasia1'));
  });
});
