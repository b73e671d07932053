#pragma once
// One number for one invoice, bill or journal entry on every installation.
//
// Every installation reads the same records from the cloud in the same order,
// its own among them, so the cloud's order settles the numbers: the first
// record of an id that a pull brings claims a number for it (number_claims),
// the number it carries unless an earlier claim holds it (or it carries none
// that reads), else the one after the highest claimed of its kind. Later
// records of the id never change its claim. A record claims at its place in
// that order whether it goes in or waits, and its row takes the claimed
// number when it goes in.
//
// A row this book made holds its number only until its own record comes back
// and claims: when another id claims the number it holds, it moves aside to
// the book's next free number, and when its own claim differs, it takes that.
// Each change of a document's number renames it in the descriptions of its
// entries and leaves the owner a notice, since the old number may have been
// printed; so does each change of an entry's number, but for the entries a
// document posted, which the owner knows by the document's, and the stock
// corrections, known by what they correct. The notice says
// who has the number: another installation, another row of this book (one
// that moved onto it), or this book before, when the number was claimed for
// a row of its own that is gone since (a reset of all data keeps the claims:
// the rows they number live on in the cloud and on every other
// installation). The entries of a pulled document (its own,
// its payments', a voided one's reversal) name the number the document holds
// here, whatever number their writer knew it by.
//
// Not for use outside commands/sync.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands::remote_apply {

// A kind of numbered row: where its rows keep their numbers and how the book
// and the claims number a new one.
struct NumberedKind;

class NumberClaims {
 public:
  explicit NumberClaims(db::Db& db) : db_(db) {}

  // The claim of the document's or entry's id in the organisation, made now
  // if it has none (`carried`: what its record carries, none when it carries
  // nothing that reads as a number). A new claim moves the book's rows at
  // once: a row without claim holding the number moves aside, and the id's
  // own row, when stored, takes the number.
  Result<std::string> claim_document(bool bill, const std::string& organization_id, const std::string& id,
                                     const std::optional<std::string>& carried);
  Result<int64_t> claim_entry(const std::string& organization_id, const std::string& id,
                              std::optional<int64_t> carried);

  // Before a new row is written under its claimed number: a row of this book
  // without claim that holds the number (one made since the claim, while its
  // record waited) moves aside.
  Result<void> make_room_for_document(bool bill, const std::string& organization_id, const std::string& id,
                                      const std::string& number);
  Result<void> make_room_for_entry(const std::string& organization_id, const std::string& id, int64_t number);

  // A pulled document, or a pulled entry with the source it names, went in:
  // their entries' descriptions are checked when the pull ends.
  void document_written(bool bill, const std::string& id);
  void entry_written(const std::optional<std::string>& source_type, const std::optional<std::string>& source_id);

  // Once every record of the pull is in (and its bulk load's indexes are
  // built again): the entries of each document written or renumbered name
  // its number here, and each document or entry of this book whose number
  // changed leaves one notice, from its number before the pull to its
  // number now.
  Result<void> finish();

  // A row's number before the pull moved it, and whose row the cloud's order
  // gave that number: another installation's, one of this book's that holds
  // it now, or one of this book's that is gone since.
  struct Renumbered {
    enum class By { another_installation, this_book, this_book_before };
    std::string from;
    By by = By::another_installation;
  };

 private:
  template <class Number>
  Result<Number> claim(const NumberedKind& kind, const std::string& org, const std::string& id,
                       const std::optional<Number>& carried);
  template <class Number>
  Result<std::optional<Number>> claimed(const NumberedKind& kind, const std::string& org, const std::string& id);
  // The rows of this book that hold `number`, the id's own apart, and the
  // number the id's own row holds, if it is stored.
  template <class Number>
  struct Holding {
    std::vector<std::string> others;
    std::optional<Number> own;
  };
  template <class Number>
  Result<Holding<Number>> rows_holding(const NumberedKind& kind, const std::string& org, const std::string& id,
                                       const Number& number);
  // Each of the rows that holds its number without a claim moves to the book's next.
  template <class Number>
  Result<void> move_aside(const NumberedKind& kind, const std::string& org, const std::vector<std::string>& holders,
                          const Number& number);
  template <class Number>
  Result<void> make_room(const NumberedKind& kind, const std::string& org, const std::string& id, const Number& number);
  // Whether the organisation held rows of the kind when the pull began. When
  // it held none, every row of the kind is the pull's own, claimed as it went
  // in: none is held until claimed, and none needs room made (a whole book
  // pulled into a new one).
  Result<bool> held_rows_before(const NumberedKind& kind, const std::string& org);
  template <class Number>
  Result<void> renumber(const NumberedKind& kind, const std::string& id, const Number& from, const Number& to);

  // Renames the document in its entries and their lines.
  Result<void> name_in_entries(bool bill, const std::string& id);
  Result<void> leave_notice(bool bill, const std::string& id, const Renumbered& moved);
  Result<void> leave_entry_notice(const std::string& id, const Renumbered& moved);

  // The statement in `slot`, prepared from `sql()` at its first use: a pull
  // of a whole book runs these once or more per record, and looking one up
  // by its text costs more than running it.
  template <class Sql>
  Result<db::Statement*> kept(db::Statement*& slot, Sql&& sql);

  db::Db& db_;
  // Each kind's kept statements.
  struct Kept {
    db::Statement* claimed = nullptr;
    db::Statement* claim = nullptr;
    db::Statement* holding = nullptr;
    db::Statement* number = nullptr;
  };
  std::array<Kept, 3> kept_;
  db::Statement* entries_naming_ = nullptr;
  db::Statement* lines_naming_ = nullptr;
  std::map<std::pair<size_t, std::string>, bool> rows_before_;
  // Documents whose entries must name their number: (bill, id).
  std::set<std::pair<bool, std::string>> to_name_;
  // Voided entries whose reversals were pulled: their documents are named too.
  std::set<std::string> reversed_;
  // Documents and entries of this book renumbered during the pull, by their
  // kind's slot and id, each with its number before.
  std::map<std::pair<size_t, std::string>, Renumbered> renumbered_;
};

// The text with every number of the series that is not `number` replaced by
// `number`: how an entry's description names its document. A number is taken
// whole, `prefix` and digits joined by hyphens or slashes ("INV-2025-001"),
// so one that only begins like `number` is never renamed. Numbers of other
// series, and words holding a letter after `prefix` ("INV-0002a",
// "INV-0002-A"), are left alone.
std::string name_document(const std::string& text, const std::string& prefix, const std::string& number);

}  // namespace bukira::commands::remote_apply
