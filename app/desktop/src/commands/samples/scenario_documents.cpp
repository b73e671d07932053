/*
 * Stores a sample file's invoices and bills as rows without a journal entry, then posts the file's
 * journals against them one at a time. write must come first, since post finds a document by its
 * kind and its position in the file. A payment goes through the payment flow's writer, a
 * document's own entry is posted and tied to its row, and a remaining journal is posted plain.
 * What has been paid on each document is carried in stored_ from one post call to the next.
 */
#include "commands/samples/scenario_documents.h"

#include <utility>

#include "commands/documents/document_numbers.h"
#include "commands/documents/document_payments.h"
#include "core/uuid.h"

namespace bukira::commands::sample {

namespace {

// How each kind is stored. Table and column names are this program's own.
struct Tables {
  // write_kind binds both kinds with the same calls, so the placeholders of the invoice and the
  // bill statement must stand for the same values in the same order.
  const char* insert_document;  // ?1..?10
  const char* insert_line;      // ?1..?6
  const char* link;             // ?1 the entry, ?2 the document
  const char* document_failure;
  const char* line_failure;
};

const Tables kInvoiceTables{
    "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
    "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, '', ?9, ?10)",
    "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, amount) VALUES (?1, "
    "?2, NULL, ?3, ?4, ?5, ?6)",
    "UPDATE invoices SET journal_entry_id = ?1 WHERE id = ?2",
    "Insert invoice: ",
    "Insert invoice line: ",
};

const Tables kBillTables{
    "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
    "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, '', ?9, ?10)",
    "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) VALUES (?1, ?2, "
    "NULL, ?3, ?4, ?5, ?6)",
    "UPDATE bills SET journal_entry_id = ?1 WHERE id = ?2",
    "Insert bill: ",
    "Insert bill line: ",
};

// Compares addresses, not contents: a kind must be passed as a reference to the one kBillKind
// object, as a copy of it would get the invoice tables.
const Tables& tables_of(const DocumentKind& kind) { return &kind == &kBillKind ? kBillTables : kInvoiceTables; }

// What the poster refuses of a checked file is a line (an account of
// another organisation, or a table's check); it is named as such.
Error journal_failure(const Error& error) { return Error{"Insert journal line: " + error.message}; }

}  // namespace

Result<ScenarioDocuments> ScenarioDocuments::write(db::Connection& conn, const std::string& org,
                                                   const std::string& now, const SampleData& data,
                                                   const std::map<std::string, std::string>& contacts) {
  ScenarioDocuments documents(org, now);
  BUKIRA_TRY(documents.write_kind(conn, data.invoices, kInvoiceKind, contacts));
  BUKIRA_TRY(documents.write_kind(conn, data.bills, kBillKind, contacts));
  return documents;
}

Result<void> ScenarioDocuments::write_kind(db::Connection& conn, const std::vector<SampleDocument>& documents,
                                           const DocumentKind& kind,
                                           const std::map<std::string, std::string>& contacts) {
  const Tables& tables = tables_of(kind);
  BUKIRA_TRY_ASSIGN(auto insert_doc, conn.prepare(tables.insert_document));
  BUKIRA_TRY_ASSIGN(auto insert_line, conn.prepare(tables.insert_line));
  // A position in this list equals the position in the file's list, which is how a JournalUse
  // names its document; skipping or reordering one here would post journals against the wrong
  // document.
  auto& stored = stored_[&kind];
  stored.reserve(documents.size());
  for (const auto& doc : documents) {
    BUKIRA_TRY_ASSIGN(std::string number, next_document_number(conn, kind.numbers, org_));
    auto contact = contacts.find(doc.contact_id);
    const std::string contact_id = contact == contacts.end() ? std::string() : contact->second;
    const std::string id = new_uuid();
    insert_doc.reset();
    // The total, and below it the items' description, price and amount, are dereferenced without a
    // test, so the data must have passed check_sample_values.
    insert_doc.bind_all(id, org_, number, contact_id, doc.date, doc.due_date, doc.status, doc.total->value, now_, now_);
    if (auto done = insert_doc.run(); !done) return Error{tables.document_failure + done.error().message};
    for (const auto& item : doc.items) {
      insert_line.reset();
      insert_line.bind_all(new_uuid(), id, *item.description, item.qty, *item.price, *item.amount);
      if (auto done = insert_line.run(); !done) return Error{tables.line_failure + done.error().message};
    }
    stored.push_back({id, std::move(number), *doc.total, 0});
  }
  return {};
}

Result<void> ScenarioDocuments::post(db::Db& db, const SampleJournal& journal, const JournalUse& use,
                                     std::vector<ledger::PostingLine> lines) {
  ledger::NewEntry entry{
      .organization_id = org_, .date = journal.date, .description = journal.description, .created_at = now_};
  // The writer makes the payment's entry from the facts below, so of the file's lines only the
  // money line's account is used.
  if (use.role == JournalUse::Role::payment) {
    Stored& document = stored_[use.kind].at(use.document);
    auto written = write_document_payment(db, use.kind->payments,
                                          {.organization_id = org_,
                                           .document_id = document.id,
                                           .number = document.number,
                                           .total = document.total,
                                           .paid = document.paid,
                                           .amount = use.amount,
                                           .date = journal.date,
                                           .money_account_id = lines[use.money_line].account_id,
                                           .created_at = now_});
    if (!written) return journal_failure(written.error());
    // Raised only once the payment is written, as the writer is given what was paid before it. For
    // a total of 1000 paid by 400 and then 600, the calls pass 0 and 400, and paid ends at 1000.
    document.paid += use.amount;
    return {};
  }
  entry.lines = std::move(lines);
  if (use.role == JournalUse::Role::document_entry) {
    const Stored& document = stored_[use.kind].at(use.document);
    entry.source_type = use.kind->source_type;
    entry.source_id = document.id;
    auto posted = ledger::post_entry(db, entry);
    if (!posted) return journal_failure(posted.error());
    // The entry's id exists only after posting, which is why the insert left journal_entry_id NULL
    // and the row is completed here.
    BUKIRA_TRY(db.conn().execute(tables_of(*use.kind).link, posted->id, document.id));
    return {};
  }
  if (auto posted = ledger::post_entry(db, entry); !posted) return journal_failure(posted.error());
  return {};
}

}  // namespace bukira::commands::sample
