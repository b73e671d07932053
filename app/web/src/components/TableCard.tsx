// A card holding one data table: the column heads, the rows, and below the
// table whatever pages through it.
import type { ReactNode } from 'react';

// A column head; `right` for columns of amounts.
export type Column = string | { label: string; right: true };

interface TableCardProps {
  columns: Column[];
  children: ReactNode;
  footer?: ReactNode;
}

export function TableCard({ columns, children, footer }: TableCardProps) {
  return (
    <div className="card">
      <table className="data-table">
        <thead>
          <tr>
            {columns.map((column, index) =>
              typeof column === 'string' ? (
                <th key={index}>{column}</th>
              ) : (
                <th key={index} style={{ textAlign: 'right' }}>
                  {column.label}
                </th>
              ),
            )}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
      {footer}
    </div>
  );
}
