#pragma once
// The invoices and bills of a sample-data file as documents like any other.
// A file books each document in its journals under the names this program
// gives those entries: "Faktur INV-0001" (an invoice), "Pembelian BILL-0001"
// (a bill) and "Pelunasan INV-0001" or "Pelunasan BILL-0001" (the payment
// that settles it). The documents are stored first, numbered as the import
// numbers them, so that each journal naming one is posted as what it is: the
// document's own entry, linked both ways, or its payment, written by the
// payment flow's writer. Voids, balances and reminders then hold on them as
// on documents typed in the window.

#include <map>
#include <string>
#include <vector>

#include "commands/documents/document_payments.h"
#include "commands/samples/sample_reader.h"
#include "core/result.h"
#include "db/db_state.h"
#include "ledger/posting.h"

namespace bukira::commands::sample {

class ScenarioDocuments {
 public:
  struct Kind;  // an invoice or a bill

  // Writes the file's invoices, then its bills, each followed by its lines,
  // numbered from the organisation's next number of its kind. `contacts`
  // maps the file's contact ids to the stored ones; a document naming none
  // gets an empty contact, which the foreign key refuses.
  static Result<ScenarioDocuments> write(db::Connection& conn, const std::string& org, const std::string& now,
                                         const SampleData& data,
                                         const std::map<std::string, std::string>& contacts);

  // Posts one journal of the file, its lines on the accounts found for them:
  // as the entry of the document it names, or as its payment when it moves
  // that document's receivable or payable alone against one account by no
  // more than what is left of it; else as a plain entry.
  Result<void> post(db::Db& db, const SampleJournal& journal, std::vector<ledger::PostingLine> lines);

 private:
  struct Stored {
    const Kind* kind;
    std::string id;
    std::string number;
    double total = 0;
    double paid = 0;
    bool linked = false;
  };
  enum class Role { own_entry, payment };
  struct Named {
    Role role;
    size_t document;
  };

  ScenarioDocuments(std::string org, std::string now) : org_(std::move(org)), now_(std::move(now)) {}
  Result<void> write_kind(db::Connection& conn, const std::vector<SampleDocument>& documents, const Kind& kind,
                          const std::map<std::string, std::string>& contacts);
  Result<bool> post_payment(db::Db& db, Stored& document, const SampleJournal& journal,
                            const std::vector<ledger::PostingLine>& lines);

  std::string org_;
  std::string now_;
  std::vector<Stored> documents_;
  std::map<std::string, Named> by_entry_name_;
};

}  // namespace bukira::commands::sample
