/*
 * Works out what the void of a journal entry means for the invoice, bill or payment it booked.
 * Whether a document or payment is voided is read from its entry through entry_voided_sql, so
 * counts and sums follow the entries by themselves. refuse_void_of_paid_document is for the moment
 * before an entry is marked voided, take_with_void for the moment after; both rely on
 * counting_payments. The functions that start from an entry try the invoice tables first, then the
 * bill tables.
 */
#include "commands/documents/document_voids.h"

#include <array>

#include "commands/assets/voided_months.h"
#include "ledger/voided.h"

namespace bukira::commands {

namespace {

// The names of one kind of document and its payments; all this program's own.
struct VoidBook {
  // Compared with the `kind` a caller passes to stranded_payments and handed back in
  // VoidedDocument, so the spelling must match what callers use.
  const char* kind;
  const char* table;
  const char* number_column;
  const char* payment_table;
  const char* document_column;
  const char* noun;  // opens the refusal
  const char* name;  // closes it
};

// Filled by position, so each row must keep the order of the fields above.
constexpr std::array<VoidBook, 2> kBooks{{
    {"invoice", "invoices", "invoice_number", "invoice_payments", "invoice_id", "Faktur", "faktur"},
    {"bill", "bills", "bill_number", "bill_payments", "bill_id", "Tagihan", "tagihan"},
}};

// The first column of the query's first row as text, if it has a row.
template <class... Args>
Result<std::optional<std::string>> first_text(db::Connection& conn, const std::string& sql, const Args&... args) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(sql, args...));
  BUKIRA_TRY_ASSIGN(bool found, stmt.step());
  // No row is a success with an empty value, which lets callers go on to the next table while a
  // failed query still stops them.
  if (!found) return std::optional<std::string>{};
  BUKIRA_TRY_ASSIGN(auto text, stmt.text(0));
  return std::optional<std::string>{std::move(text)};
}

}  // namespace

Result<CountingPayments> counting_payments(db::Connection& conn, const char* payment_table, const char* document_column,
                                           const std::string& document_id) {
  // SUM over no rows is NULL, which COALESCE turns into 0, so an unpaid document gives a count of
  // 0 and 0 paid. An aggregate without GROUP BY gives one row in any case.
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query(std::string("SELECT COUNT(*), COALESCE(SUM(p.amount), 0) FROM ") + payment_table +
                                   " p WHERE p." + document_column + " = ?1 AND NOT " + ledger::entry_voided_sql("p"),
                               document_id));
  BUKIRA_TRY(stmt.first_row());
  CountingPayments counting;
  BUKIRA_TRY_ASSIGN(counting.count, stmt.integer(0));
  BUKIRA_TRY_ASSIGN(counting.paid, stmt.real(1));
  return counting;
}

Result<void> refuse_void_of_paid_document(db::Connection& conn, const std::string& entry_id) {
  for (const auto& book : kBooks) {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string("SELECT id, ") + book.number_column + " FROM " + book.table +
                                                " WHERE journal_entry_id = ?1",
                                            entry_id));
    BUKIRA_TRY_ASSIGN(bool found, stmt.step());
    // The entry of a payment, or of anything else that is no document's own, matches in neither
    // book and passes.
    if (!found) continue;
    BUKIRA_TRY_ASSIGN(auto id, stmt.text(0));
    BUKIRA_TRY_ASSIGN(auto number, stmt.text(1));
    BUKIRA_TRY_ASSIGN(auto counting, counting_payments(conn, book.payment_table, book.document_column, id));
    // Voided payments have left the count: with two payments, the document's entry is refused
    // until both of their entries are voided.
    if (counting.count > 0) {
      return Error{std::string(book.noun) + " " + number +
                   " masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu "
                   "batalkan jurnal " +
                   book.name + " ini."};
    }
  }
  return {};
}

Result<std::vector<StrandedPayment>> stranded_payments(db::Connection& conn, const std::string& kind,
                                                       const std::string& document_id) {
  for (const auto& book : kBooks) {
    // A kind that no book has ends in the empty list below, not in an error.
    if (kind != book.kind) continue;
    // The document's own state is a condition of the query, so one that is not voided gives no
    // rows however many payments it has. The id comes last in the order to settle payments of the
    // same date and time.
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string("SELECT p.id, p.amount FROM ") + book.payment_table + " p JOIN " +
                                                book.table + " d ON d.id = p." + book.document_column +
                                                " WHERE d.id = ?1 AND " + ledger::entry_voided_sql("d") + " AND NOT " +
                                                ledger::entry_voided_sql("p") +
                                                " ORDER BY p.date ASC, p.created_at ASC, p.id ASC",
                                            document_id));
    return db::collect_rows<StrandedPayment>(stmt, [](const db::Statement& row) -> Result<StrandedPayment> {
      StrandedPayment payment;
      BUKIRA_TRY_ASSIGN(payment.id, row.text(0));
      BUKIRA_TRY_ASSIGN(payment.amount, row.real(1));
      return payment;
    });
  }
  return std::vector<StrandedPayment>{};
}

Result<std::optional<VoidedDocument>> take_with_void(db::Connection& conn, const std::string& entry_id,
                                                     const std::string& timestamp) {
  // Stands before the loop, whose early returns would otherwise skip it.
  BUKIRA_TRY(unpost_voided_month(conn, entry_id, timestamp));
  for (const auto& book : kBooks) {
    // A payment's entry: the document's status follows the payments left.
    BUKIRA_TRY_ASSIGN(auto paid_document, first_text(conn,
                                                     std::string("SELECT ") + book.document_column + " FROM " +
                                                         book.payment_table + " WHERE journal_entry_id = ?1",
                                                     entry_id));
    if (paid_document) {
      BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string("SELECT total_amount FROM ") + book.table + " WHERE id = ?1",
                                              *paid_document));
      BUKIRA_TRY(stmt.first_row());
      BUKIRA_TRY_ASSIGN(const double total, stmt.real(0));
      // The entry must already be marked voided here, or its payment would still be counted and
      // the status would not move. With payments of 60 and 40 on a total of 100, voiding the 40
      // passes on a count of 1 and 60 paid.
      BUKIRA_TRY_ASSIGN(auto counting,
                        counting_payments(conn, book.payment_table, book.document_column, *paid_document));
      BUKIRA_TRY(conn.execute(std::string("UPDATE ") + book.table + " SET status = ?1, updated_at = ?2 WHERE id = ?3",
                              ledger::status_of_payments(total, counting.count, counting.paid), timestamp,
                              *paid_document));
      // The stranded list stays empty: the document itself still stands, so its other payments
      // still belong to it.
      return std::optional<VoidedDocument>{VoidedDocument{book.kind, std::move(*paid_document), {}}};
    }
    // The document's own entry: the entry's state voids the document.
    BUKIRA_TRY_ASSIGN(
        auto own_document,
        first_text(conn, std::string("SELECT id FROM ") + book.table + " WHERE journal_entry_id = ?1", entry_id));
    if (own_document) {
      // No status is written for a voided document, since readers take that from its entry; what
      // is left to report is the payments that still count on it.
      BUKIRA_TRY_ASSIGN(auto stranded, stranded_payments(conn, book.kind, *own_document));
      return std::optional<VoidedDocument>{VoidedDocument{book.kind, std::move(*own_document), std::move(stranded)}};
    }
  }
  return std::optional<VoidedDocument>{};
}

}  // namespace bukira::commands
