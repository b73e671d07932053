interface PaginationProps {
  currentPage: number;
  totalItems: number;
  pageSize: number;
  onPageChange: (page: number) => void;
}

const MAX_BUTTONS = 7;

// The numbers of the page buttons: the first seven pages, the last seven, or
// the current page with three on each side.
export function pageWindow(currentPage: number, pages: number): number[] {
  const count = Math.min(pages, MAX_BUTTONS);
  return Array.from({ length: count }, (_, i) => {
    if (pages <= MAX_BUTTONS || currentPage <= 4) return i + 1;
    if (currentPage >= pages - 3) return pages - MAX_BUTTONS + 1 + i;
    return currentPage - 3 + i;
  });
}

export function rangeText(currentPage: number, totalItems: number, pageSize: number): string {
  const first = Math.min((currentPage - 1) * pageSize + 1, totalItems);
  const last = Math.min(currentPage * pageSize, totalItems);
  return `${first}-${last} dari ${totalItems}`;
}

const buttonStyle = { padding: '4px 10px', fontSize: 12 };
const currentStyle = {
  ...buttonStyle,
  background: 'var(--color-primary)',
  borderColor: 'var(--color-primary)',
  color: '#fff',
};

// The pager under a long list; the screen owns the page and cuts its list.
export function Pagination({ currentPage, totalItems, pageSize, onPageChange }: PaginationProps) {
  const pages = Math.ceil(totalItems / pageSize);
  if (!(pages > 1)) return null;
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'space-between',
        marginTop: 'var(--space-md)',
        padding: '8px 0',
        fontSize: 13,
      }}
    >
      <span style={{ color: 'var(--color-neutral-500)' }}>{rangeText(currentPage, totalItems, pageSize)}</span>
      <div style={{ display: 'flex', gap: 4 }}>
        <button
          type="button"
          className="btn-secondary"
          style={buttonStyle}
          disabled={currentPage <= 1}
          onClick={() => onPageChange(currentPage - 1)}
        >
          ←
        </button>
        {pageWindow(currentPage, pages).map((page) => (
          <button
            key={page}
            type="button"
            className="btn-secondary"
            style={page === currentPage ? currentStyle : buttonStyle}
            aria-current={page === currentPage ? 'page' : undefined}
            onClick={() => onPageChange(page)}
          >
            {page}
          </button>
        ))}
        <button
          type="button"
          className="btn-secondary"
          style={buttonStyle}
          disabled={currentPage >= pages}
          onClick={() => onPageChange(currentPage + 1)}
        >
          →
        </button>
      </div>
    </div>
  );
}
