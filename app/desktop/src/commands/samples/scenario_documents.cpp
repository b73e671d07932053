#include "commands/samples/scenario_documents.h"

#include <utility>

#include "commands/documents/document_numbers.h"
#include "core/uuid.h"
#include "core/values.h"
#include "ledger/line_check.h"

namespace bukira::commands::sample {

// What tells the file's invoices from its bills. Table and column names are
// this program's own.
struct ScenarioDocuments::Kind {
  const DocumentSeries& numbers;
  const PaymentBook& payments;
  const char* source_type;         // of its own entry
  const char* entry_description;   // of its own entry, followed by the number
  const char* insert_document;     // ?1..?10
  const char* insert_line;         // ?1..?6
  const char* link;                // ?1 the entry, ?2 the document
  const char* document_failure;
  const char* line_failure;
};

namespace {

using Kind = ScenarioDocuments::Kind;

const Kind kInvoices{
    kInvoiceNumbers,
    kInvoicePayments,
    "invoice",
    "Faktur ",
    "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
    "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, '', ?9, ?10)",
    "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, amount) VALUES (?1, "
    "?2, NULL, ?3, ?4, ?5, ?6)",
    "UPDATE invoices SET journal_entry_id = ?1 WHERE id = ?2",
    "Insert invoice: ",
    "Insert invoice line: ",
};

const Kind kBills{
    kBillNumbers,
    kBillPayments,
    "bill",
    "Pembelian ",
    "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
    "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, '', ?9, ?10)",
    "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) VALUES (?1, ?2, "
    "NULL, ?3, ?4, ?5, ?6)",
    "UPDATE bills SET journal_entry_id = ?1 WHERE id = ?2",
    "Insert bill: ",
    "Insert bill line: ",
};

// What the poster refuses of a checked file is a line (both sides above
// zero, by the table's check); it is named as such.
Error journal_failure(const Error& error) { return Error{"Insert journal line: " + error.message}; }

}  // namespace

Result<ScenarioDocuments> ScenarioDocuments::write(db::Connection& conn, const std::string& org,
                                                   const std::string& now, const SampleData& data,
                                                   const std::map<std::string, std::string>& contacts) {
  ScenarioDocuments documents(org, now);
  documents.documents_.reserve(data.invoices.size() + data.bills.size());
  BUKIRA_TRY(documents.write_kind(conn, data.invoices, kInvoices, contacts));
  BUKIRA_TRY(documents.write_kind(conn, data.bills, kBills, contacts));
  return documents;
}

Result<void> ScenarioDocuments::write_kind(db::Connection& conn, const std::vector<SampleDocument>& documents,
                                           const Kind& kind, const std::map<std::string, std::string>& contacts) {
  BUKIRA_TRY_ASSIGN(auto insert_doc, conn.prepare(kind.insert_document));
  BUKIRA_TRY_ASSIGN(auto insert_line, conn.prepare(kind.insert_line));
  for (const auto& doc : documents) {
    BUKIRA_TRY_ASSIGN(std::string number, next_document_number(conn, kind.numbers, org_));
    auto contact = contacts.find(doc.contact_id);
    const std::string contact_id = contact == contacts.end() ? std::string() : contact->second;
    const std::string id = new_uuid();
    insert_doc.reset();
    insert_doc.bind_all(id, org_, number, contact_id, doc.date, doc.due_date, doc.status, *doc.total, now_, now_);
    if (auto done = insert_doc.run(); !done) return Error{kind.document_failure + done.error().message};
    for (const auto& item : doc.items) {
      insert_line.reset();
      insert_line.bind_all(new_uuid(), id, *item.description, item.qty, *item.price, *item.amount);
      if (auto done = insert_line.run(); !done) return Error{kind.line_failure + done.error().message};
    }
    // A name the file gives twice names the first document that holds it.
    const size_t position = documents_.size();
    by_entry_name_.try_emplace(kind.entry_description + number, Named{Role::own_entry, position});
    by_entry_name_.try_emplace(kSettlementDescription + number, Named{Role::payment, position});
    documents_.push_back({&kind, id, std::move(number), *doc.total, 0, false});
  }
  return {};
}

Result<void> ScenarioDocuments::post(db::Db& db, const SampleJournal& journal,
                                     std::vector<ledger::PostingLine> lines) {
  ledger::NewEntry entry{
      .organization_id = org_, .date = journal.date, .description = journal.description, .created_at = now_};
  if (auto named = by_entry_name_.find(journal.description); named != by_entry_name_.end()) {
    Stored& document = documents_[named->second.document];
    if (named->second.role == Role::payment) {
      BUKIRA_TRY_ASSIGN(const bool paid, post_payment(db, document, journal, lines));
      if (paid) return {};
    } else if (!document.linked) {
      entry.source_type = document.kind->source_type;
      entry.source_id = document.id;
      entry.lines = std::move(lines);
      auto posted = ledger::post_entry(db, entry);
      if (!posted) return journal_failure(posted.error());
      BUKIRA_TRY(db.conn().execute(document.kind->link, posted->id, document.id));
      document.linked = true;
      return {};
    }
  }
  entry.lines = std::move(lines);
  if (auto posted = ledger::post_entry(db, entry); !posted) return journal_failure(posted.error());
  return {};
}

// A payment moves the document's own account (receivables of an invoice,
// payables of a bill) on its one side and the money account on the other.
Result<bool> ScenarioDocuments::post_payment(db::Db& db, Stored& document, const SampleJournal& journal,
                                             const std::vector<ledger::PostingLine>& lines) {
  const PaymentBook& book = document.kind->payments;
  const char* own_code = book.money_on_debit ? book.credit_code : book.debit_code;
  if (lines.size() != 2) return false;
  const size_t own = journal.lines[0].account == own_code ? 0 : 1;
  const size_t money = 1 - own;
  if (journal.lines[own].account != own_code || journal.lines[money].account == own_code) return false;
  // The side each line stands on: the money's and the document's own.
  auto sides = [&](const ledger::PostingLine& line, bool debit) {
    return debit ? std::pair{line.debit_amount, line.credit_amount} : std::pair{line.credit_amount, line.debit_amount};
  };
  const auto [amount, own_other] = sides(lines[own], !book.money_on_debit);
  const auto [money_amount, money_other] = sides(lines[money], book.money_on_debit);
  if (amount <= 0 || own_other != 0 || money_amount != amount || money_other != 0) return false;
  if (amount > document.total - document.paid + ledger::kDocumentTolerance) return false;
  // A payment is taken to the sen, as the payment form takes it.
  if (auto sen = check_sen_amount(amount); !sen) return journal_failure(sen.error());

  auto written = write_document_payment(db, book,
                                        {.organization_id = org_,
                                         .document_id = document.id,
                                         .number = document.number,
                                         .total = document.total,
                                         .paid = document.paid,
                                         .amount = amount,
                                         .date = journal.date,
                                         .money_account_id = lines[money].account_id,
                                         .created_at = now_});
  if (!written) return journal_failure(written.error());
  document.paid += amount;
  return true;
}

}  // namespace bukira::commands::sample
