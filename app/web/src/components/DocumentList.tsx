// The list of invoices or bills: the page header with its count and the new
// button, the empty state, and the paged table with a pay button on every
// document that still takes payments and the excess of every one paid beyond
// its total (beside "Dibatalkan" for a voided one).
import { Fragment } from 'react';
import { Pagination } from './Pagination';
import { formatRupiah } from './money';
import { PAGE_SIZE, pageOf, statusBadges, takesPayments } from './documentForm';
import { EmptyState, PageHeader } from './PageParts';
import { TableCard } from './TableCard';

export interface DocumentListTexts {
  title: string;
  counted: string;  // after the count: "faktur tercatat"
  newButton: string;
  emptyIcon: string;
  emptyTitle: string;
  emptyText: string;
  emptyButton: string;
  numberColumn: string;
  contactColumn: string;
}

export interface ListedDocument {
  id: string;
  contact_name: string | null;
  date: string;
  due_date: string;
  status: string;
  total_amount: number;
  overpaid_amount: number;
}

interface DocumentListProps<Doc extends ListedDocument> {
  texts: DocumentListTexts;
  documents: Doc[];
  numberOf: (document: Doc) => string;
  page: number;
  onPage: (page: number) => void;
  onNew: () => void;
  onOpen: (document: Doc, forPayment: boolean) => void;
}

export function DocumentList<Doc extends ListedDocument>({ texts, documents, numberOf, page, onPage, onNew, onOpen }: DocumentListProps<Doc>) {
  return (
    <div>
      <PageHeader title={texts.title} subtitle={`${documents.length} ${texts.counted}`}>
        <button type="button" className="btn-primary" onClick={onNew}>
          {texts.newButton}
        </button>
      </PageHeader>

      {documents.length === 0 ? (
        <EmptyState icon={texts.emptyIcon} title={texts.emptyTitle} text={texts.emptyText}>
          <button type="button" className="btn-primary" onClick={onNew}>
            {texts.emptyButton}
          </button>
        </EmptyState>
      ) : (
        <TableCard
          columns={[texts.numberColumn, texts.contactColumn, 'Tanggal', 'Jatuh Tempo', { label: 'Total', right: true }, 'Status', '']}
          footer={<Pagination currentPage={page} totalItems={documents.length} pageSize={PAGE_SIZE} onPageChange={onPage} />}
        >
          {pageOf(documents, page).map((document) => {
            const badges = statusBadges(document.status, document.overpaid_amount);
            return (
              <tr key={document.id} style={{ cursor: 'pointer' }} onClick={() => onOpen(document, false)}>
                <td style={{ fontFamily: 'var(--font-mono)', fontSize: 12 }}>{numberOf(document)}</td>
                <td style={{ fontWeight: 500 }}>{document.contact_name}</td>
                <td>{document.date}</td>
                <td>{document.due_date}</td>
                <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{formatRupiah(document.total_amount)}</td>
                <td>
                  {badges.map((badge, index) => (
                    <Fragment key={badge.text}>
                      {index > 0 && ' '}
                      <span className={badge.className}>{badge.text}</span>
                    </Fragment>
                  ))}
                </td>
                <td>
                  {takesPayments(document.status) && (
                    <button
                      type="button"
                      className="btn-secondary"
                      style={{ padding: '4px 10px', fontSize: 12 }}
                      onClick={(e) => {
                        e.stopPropagation();
                        onOpen(document, true);
                      }}
                    >
                      Bayar
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </TableCard>
      )}
    </div>
  );
}
