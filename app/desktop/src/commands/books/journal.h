#pragma once
// The general journal: manual entries, the paged entry list, the next number,
// the entries runs posted, and voiding an entry by a reversal.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct JournalLine {
  std::string id;
  std::string account_id;
  std::optional<std::string> account_name;  // filled where the reply looks the account up
  std::optional<std::string> account_code;
  double debit_amount = 0;
  double credit_amount = 0;
  std::optional<std::string> description;

  static constexpr auto fields() {
    return std::tuple{field("id", &JournalLine::id),
                      field("account_id", &JournalLine::account_id),
                      field("account_name", &JournalLine::account_name),
                      field("account_code", &JournalLine::account_code),
                      field("debit_amount", &JournalLine::debit_amount),
                      field("credit_amount", &JournalLine::credit_amount),
                      field("description", &JournalLine::description)};
  }
};

struct JournalEntry {
  std::string id;
  std::string organization_id;
  int64_t entry_number = 0;
  std::string date;
  std::string description;
  std::optional<std::string> source_type;
  std::optional<std::string> source_id;
  std::vector<JournalLine> lines;
  bool is_voided = false;
  std::vector<std::string> warnings;  // only in the reply of a creation
  std::string created_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &JournalEntry::id),
                      field("organization_id", &JournalEntry::organization_id),
                      field("entry_number", &JournalEntry::entry_number),
                      field("date", &JournalEntry::date),
                      field("description", &JournalEntry::description),
                      field("source_type", &JournalEntry::source_type),
                      field("source_id", &JournalEntry::source_id),
                      field("lines", &JournalEntry::lines),
                      field("is_voided", &JournalEntry::is_voided),
                      field("warnings", &JournalEntry::warnings),
                      field("created_at", &JournalEntry::created_at)};
  }
};

// A hand-written entry and its lines as the journal and adjustment forms send
// them; each command reads them under its own record names.
template <command::FixedString Name>
struct EntryLineInput {
  std::string account_id;
  EnteredAmount debit_amount;
  EnteredAmount credit_amount;
  std::optional<std::string> description;

  static constexpr std::string_view record_name = Name.view();
  static constexpr auto fields() {
    using R = EntryLineInput;
    return std::tuple{field("account_id", &R::account_id), field("debit_amount", &R::debit_amount),
                      field("credit_amount", &R::credit_amount), field("description", &R::description)};
  }
};

template <command::FixedString Name, class Line>
struct EntryInput {
  std::string organization_id;
  std::string date;
  std::string description;
  std::vector<Line> lines;

  static constexpr std::string_view record_name = Name.view();
  static constexpr auto fields() {
    using R = EntryInput;
    return std::tuple{field("organization_id", &R::organization_id), field("date", &R::date),
                      field("description", &R::description), field("lines", &R::lines)};
  }
};

using CreateJournalLineInput = EntryLineInput<"CreateJournalLineInput">;
using CreateJournalEntryInput = EntryInput<"CreateJournalEntryInput", CreateJournalLineInput>;

// Posts a manual entry balanced to the sen with its audit row in one
// transaction and replies it, with a warning for each credit line that leaves
// an asset account below zero. A refusal stores nothing and consumes no number.
Result<JournalEntry> create_journal_entry(db::DbState& db, CreateJournalEntryInput input);

// One page of the organisation's entries, highest number first, with their
// lines. Page size 20 when none (0: nothing, negative: no limit); pages count
// from 1, and a page at or below 0 is the first.
Result<std::vector<JournalEntry>> list_journal_entries(db::DbState& db, std::string organization_id,
                                                       std::optional<int64_t> page, std::optional<int64_t> page_size);

// The number the organisation's next entry will take.
Result<int64_t> get_next_entry_number(db::DbState& db, std::string organization_id);

// The ids of the entries the organisation's runs of `kind` ("scheduled":
// the recurring run; "depreciation": the depreciation run) posted since the
// last take, in posting order, forgotten as they are replied. An id may name
// an entry removed since.
Result<std::vector<std::string>> take_run_entries(db::DbState& db, std::string organization_id, std::string kind);

// What a void wrote: its reversal, and the invoice or bill whose state it
// changed, if any (`document_type` "invoice" or "bill").
struct VoidedEntry {
  std::string reversal_entry_id;
  std::optional<std::string> document_type;
  std::optional<std::string> document_id;

  static constexpr auto fields() {
    return std::tuple{field("reversal_entry_id", &VoidedEntry::reversal_entry_id),
                      field("document_type", &VoidedEntry::document_type),
                      field("document_id", &VoidedEntry::document_id)};
  }
};

// Voids an entry: marks it "[BATAL] " with the source type "voided", posts a
// reversal dated today (the local day) with every line's sides swapped, and applies
// what the void takes with it (commands/documents/document_voids.h), in one
// transaction. Reversals, voided entries, entries dated in a closed period
// and the entry of a document whose payments still count are refused.
Result<VoidedEntry> delete_journal_entry(db::DbState& db, std::string journal_entry_id);

}  // namespace bukira::commands
