#pragma once
// The invoices and bills of a sample-data file as documents like any other:
// stored first, numbered as the import numbers them, so that each journal
// check_sample_books found to book one is posted as what it is: the
// document's own entry, linked both ways, or its payment, written by the
// payment flow's writer. Voids, balances and reminders then hold on them as
// on documents typed in the window.

#include <map>
#include <string>
#include <vector>

#include "commands/samples/sample_books.h"
#include "commands/samples/sample_reader.h"
#include "core/result.h"
#include "db/db_state.h"
#include "ledger/posting.h"

namespace bukira::commands::sample {

class ScenarioDocuments {
 public:
  // Writes the file's invoices, then its bills, each followed by its lines,
  // numbered from the organisation's next number of its kind. `contacts`
  // maps the file's contact ids to the stored ones; a document naming none
  // gets an empty contact, which the foreign key refuses.
  static Result<ScenarioDocuments> write(db::Connection& conn, const std::string& org, const std::string& now,
                                         const SampleData& data,
                                         const std::map<std::string, std::string>& contacts);

  // Posts one journal of the file as `use` says, its lines on the accounts
  // found for them.
  Result<void> post(db::Db& db, const SampleJournal& journal, const JournalUse& use,
                    std::vector<ledger::PostingLine> lines);

 private:
  struct Stored {
    std::string id;
    std::string number;
    double total = 0;
    double paid = 0;
  };

  ScenarioDocuments(std::string org, std::string now) : org_(std::move(org)), now_(std::move(now)) {}
  Result<void> write_kind(db::Connection& conn, const std::vector<SampleDocument>& documents, const DocumentKind& kind,
                          const std::map<std::string, std::string>& contacts);

  std::string org_;
  std::string now_;
  std::map<const DocumentKind*, std::vector<Stored>> stored_;
};

}  // namespace bukira::commands::sample
