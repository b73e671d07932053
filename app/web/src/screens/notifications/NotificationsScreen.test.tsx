import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import NotificationsScreen from './NotificationsScreen';
import { installFakeBridge, refuse } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';
import { pullApplied } from '../../test/pulled';

frameScreenTests();

describe('NotificationsScreen', () => {
  it('lists the notifications in order with their severity classes, rows with one id both drawn', async () => {
    installFakeBridge({
      get_notifications: () => [
        { id: 'stock-Kopi', notification_type: 'low_stock', title: 'Stok habis', message: 'Stok "Kopi" sudah habis', severity: 'danger' },
        { id: 'stock-Kopi', notification_type: 'low_stock', title: 'Stok habis', message: 'Stok "Kopi" sudah habis', severity: 'danger' },
        { id: 'due-B', notification_type: 'upcoming_payment', title: '<b>Pembayaran</b>', message: 'm', severity: 'info' },
      ],
    });
    const { container } = render(<NotificationsScreen />);
    expect(await screen.findAllByText('Stok "Kopi" sudah habis')).toHaveLength(2);
    const rows = container.querySelectorAll('.notification-item');
    expect([...rows].map((r) => r.className)).toEqual([
      'notification-item notification-danger',
      'notification-item notification-danger',
      'notification-item notification-info',
    ]);
    expect(screen.getByText('<b>Pembayaran</b>')).toBeInTheDocument(); // text, never markup
  });

  // A document another installation left overdue was named only once the screen was left.
  it('reads the notifications again after a pull that changed the books', async () => {
    let notices: unknown[] = [];
    installFakeBridge({ get_notifications: () => notices });
    render(<NotificationsScreen />);
    expect(await screen.findByText('Tidak ada notifikasi')).toBeInTheDocument();
    notices = [{ id: 'overdue-INV-0002', notification_type: 'overdue_invoice', title: 'Faktur jatuh tempo', message: 'INV-0002', severity: 'warning' }];
    pullApplied();
    expect(await screen.findByText('Faktur jatuh tempo')).toBeInTheDocument();
  });

  it('shows the empty state when the list is empty or the call fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    installFakeBridge({ get_notifications: refuse('no such table: products') });
    render(<NotificationsScreen />);
    expect(await screen.findByText('Tidak ada notifikasi')).toBeInTheDocument();
    expect(screen.getByText('Semua baik-baik saja! Tidak ada hal yang perlu perhatian Anda saat ini.')).toBeInTheDocument();
  });
});
