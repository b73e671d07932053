import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Pagination } from './Pagination';

afterEach(cleanup);

function pager(currentPage: number, totalItems: number, pageSize = 20) {
  const onPageChange = vi.fn();
  const { container } = render(
    <Pagination currentPage={currentPage} totalItems={totalItems} pageSize={pageSize} onPageChange={onPageChange} />,
  );
  const buttons = screen.queryAllByRole('button');
  const numbered = buttons.slice(1, -1);
  return {
    container,
    onPageChange,
    numbers: numbered.map((button) => Number(button.textContent)),
    current: numbered.filter((button) => button.getAttribute('aria-current') === 'page').map((b) => Number(b.textContent)),
    previous: buttons[0],
    next: buttons[buttons.length - 1],
  };
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

describe('Pagination', () => {
  it.each([
    [0, 20],
    [20, 20],
    [5, 20],
  ])('shows nothing for %i items by %i', (total, size) => {
    expect(pager(1, total, size).container).toBeEmptyDOMElement();
  });

  it.each([
    // pages, current page, buttons shown
    [10, 1, range(1, 7)],
    [10, 4, range(1, 7)],
    [10, 5, range(2, 8)],
    [10, 6, range(3, 9)],
    [10, 7, range(4, 10)],
    [10, 10, range(4, 10)],
    [8, 4, range(1, 7)],
    [8, 5, range(2, 8)],
    [8, 8, range(2, 8)],
    [7, 6, range(1, 7)],
    [2, 1, [1, 2]],
  ])('with %i pages on page %i shows %j', (pages, current, expected) => {
    const { numbers, current: highlighted } = pager(current, pages * 20);
    expect(numbers).toEqual(expected);
    expect(highlighted).toEqual([current]);
  });

  it.each([
    // page, items, range text, previous disabled, next disabled
    [1, 40, '1-20 dari 40', true, false],
    [2, 40, '21-40 dari 40', false, true],
    [2, 95, '21-40 dari 95', false, false],
    [3, 25, '25-25 dari 25', false, true],
  ])('page %i of %i items reads %s', (page, total, text, previousDisabled, nextDisabled) => {
    const { previous, next } = pager(page, total);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(previous).toHaveProperty('disabled', previousDisabled);
    expect(next).toHaveProperty('disabled', nextDisabled);
  });

  it('a page beyond the last highlights nothing and leads back', () => {
    const { numbers, current, previous, onPageChange } = pager(3, 25);
    expect([numbers, current]).toEqual([[1, 2], []]);
    fireEvent.click(previous);
    expect(onPageChange).toHaveBeenCalledWith(2);
  });

  it('asks for the page of the button pressed, the current one included', () => {
    const { onPageChange, next } = pager(5, 200);
    fireEvent.click(screen.getByRole('button', { name: '5' }));
    fireEvent.click(screen.getByRole('button', { name: '8' }));
    fireEvent.click(next);
    expect(onPageChange.mock.calls).toEqual([[5], [8], [6]]);
  });
});
