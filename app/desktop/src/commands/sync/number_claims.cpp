/*
 * Settles which number an invoice, bill or journal entry bears when several rows want the same
 * one; a claim in number_claims decides. Claiming a number records it, moves stored rows without a
 * claim off it and renumbers the book's own row when its claim differs. What remains to be done is
 * noted along the way in renumbered_, to_name_ and reversed_, also by the calls that report
 * written rows. finish() must come after those writes: it corrects the numbers named in
 * descriptions, leaves notices for rows that ended on another number, and clears the notes.
 */
#include "commands/sync/number_claims.h"

#include <string_view>
#include <vector>

#include "commands/books/notices.h"
#include "commands/documents/document_numbers.h"
#include "core/money.h"
#include "ledger/posting.h"

namespace bukira::commands::remote_apply {

// What sets one kind of numbered row apart, so that the templates below serve all three. The slot
// also keys rows_before_ and renumbered_, so each kind needs its own. An entry has neither series:
// the two pointers are null there and are followed only where the number is a text. Table and
// column go into SQL as they stand and must stay constants.
struct NumberedKind {
  size_t slot;       // of its kept statements
  const char* name;  // number_claims.kind
  const char* table;
  const char* column;
  const DocumentSeries* book;     // a document's: the book's own numbering
  const DocumentSeries* claimed;  // and the claims' numbering of its kind
};

namespace {

constexpr NumberedKind kInvoices{0, "invoice", "invoices", "invoice_number", &kInvoiceNumbers, &kClaimedInvoiceNumbers};
constexpr NumberedKind kBills{1, "bill", "bills", "bill_number", &kBillNumbers, &kClaimedBillNumbers};
constexpr NumberedKind kEntries{2, "journal_entry", "journal_entries", "entry_number", nullptr, nullptr};

// Returns the constant itself, not a copy: renumber() tells the kinds apart by address.
const NumberedKind& document_kind(bool bill) {
  return bill ? kBills : kInvoices;
}

// Chooses the column reader by type at compile time: entries are numbered by int64_t, documents by
// text.
template <class Number>
Number read_number(const db::Statement& stmt, int column) {
  if constexpr (std::is_same_v<Number, int64_t>) {
    return stmt.integer_or_zero(column);
  } else {
    return stmt.text_or_empty(column);
  }
}

// The two overloads let renumbered_ hold the number a row left as text, whichever type its kind
// uses.
std::string shown(const std::string& number) {
  return number;
}
std::string shown(int64_t number) {
  return std::to_string(number);
}

// Plain ASCII ranges, independent of the locale. The bytes of a multi-byte UTF-8 character are
// therefore not word characters, and such a character ends a number.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_word(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Puts `number` in place of every other number in `text` that starts with `prefix`. With prefix
// "INV-" and number "INV-0007", "Faktur INV-0003." becomes "Faktur INV-0007.". The text comes back
// unchanged when it names no other number, which misnamed() relies on to find the rows that need
// an update.
std::string name_document(const std::string& text, const std::string& prefix, const std::string& number) {
  std::string out;
  size_t done = 0;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    // Skips a prefix found inside a number already replaced, and one that is the tail of a longer
    // word, such as the "INV-" in "XINV-0003".
    if (at < done || (at > 0 && is_word(text[at - 1]))) continue;
    const size_t start = at + prefix.size();
    if (start >= text.size() || !is_digit(text[start])) continue;
    // The number whole: "INV-2025-001" is one number, never "INV-2025"
    // followed by more. A hyphen binds what follows it, a slash only digits
    // ("INV-2025/07"); one holding a letter is a longer word.
    size_t end = start;
    // Set by a letter anywhere in the run: "INV-0003-A" is read to its end and then left alone,
    // while "INV-0003/rev" ends before the slash, so its "INV-0003" can be replaced.
    bool word = false;
    while (end < text.size()) {
      const char c = text[end];
      // The blank stands for the end of the text, so a hyphen or slash in last place is
      // punctuation and not part of the number.
      const char next = end + 1 < text.size() ? text[end + 1] : ' ';
      if (is_word(c)) {
        word = word || !is_digit(c);
      } else if (!(c == '-' && is_word(next)) && !(c == '/' && is_digit(next))) {
        break;
      }
      ++end;
    }
    if (word || std::string_view(text).substr(at, end - at) == number) continue;
    // Copies the untouched text since the last replacement, then the new number. A match skipped
    // above is not copied there; it lies in the stretch that the next append, or the one at the
    // end, takes over.
    out.append(text, done, at - done).append(number);
    done = end;
  }
  // A replacement always ends past position 0, so 0 means that there was none.
  if (done == 0) return text;
  return out.append(text, done, std::string::npos);
}

// Fills the slot on first use and hands out the same statement from then on. `sql` is a callable
// so that the text is built only that first time. As the statement is shared, each user resets it
// on leaving, or the next binding would meet one still in progress.
template <class Sql>
Result<db::Statement*> NumberClaims::kept(db::Statement*& slot, Sql&& sql) {
  if (!slot) {
    BUKIRA_TRY_ASSIGN(slot, db_.conn().cached(sql()));
  }
  return slot;
}

// The number claimed for this id, or none. None differs from a claim that reads as 0 or as an
// empty text.
template <class Number>
Result<std::optional<Number>> NumberClaims::claimed(const NumberedKind& kind, const std::string& org,
                                                    const std::string& id) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt, kept(kept_[kind.slot].claimed, [] {
                      return "SELECT number FROM number_claims WHERE organization_id = ?1 AND kind = ?2 AND id = ?3";
                    }));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(org, kind.name, id);
  BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
  if (!found) return std::optional<Number>{};
  return std::optional<Number>{read_number<Number>(*stmt, 0)};
}

// Returns the number the row has to bear, with its claim stored. An id keeps its first claim;
// failing that it gets the carried number if that is free, else the next one after the claims.
// Stored rows are brought into line afterwards, so the caller must write its row with the returned
// number and not with the carried one.
template <class Number>
Result<Number> NumberClaims::claim(const NumberedKind& kind, const std::string& org, const std::string& id,
                                   const std::optional<Number>& carried) {
  auto& conn = db_.conn();
  // The carried number goes in unless the id has its claim or another claim
  // holds the number: the table's keys leave it out then. (A pull of a whole
  // book claims every id anew: one statement each.)
  Number number{};
  bool made = false;
  if (carried) {
    number = *carried;
    BUKIRA_TRY_ASSIGN(db::Statement * insert, kept(kept_[kind.slot].claim, [] {
                        return "INSERT OR IGNORE INTO number_claims (organization_id, kind, id, number) VALUES (?1, "
                               "?2, ?3, ?4)";
                      }));
    const db::ResetOnExit reset(*insert);
    insert->bind_all(org, kind.name, id, number);
    BUKIRA_TRY(insert->run());
    // An ignored insert changes no row, so a count above zero means that the carried number is now
    // claimed for this id.
    made = conn.changes() > 0;
  }
  if (!made) {
    BUKIRA_TRY_ASSIGN(auto held, claimed<Number>(kind, org, id));
    // The earlier claim wins over a different carried number: an id claimed as INV-0004 whose
    // record says INV-0003 still gets INV-0004. The stored rows are left as they are in this case.
    if (held) return std::move(*held);
    // Continues from the claims alone, not from this book's rows: claims 3 and 7 give 8, no claims
    // give 1. A stored row that already bears the result is moved aside below.
    if constexpr (std::is_same_v<Number, int64_t>) {
      // Integers sort before every text: the highest whole number claimed.
      BUKIRA_TRY_ASSIGN(number, conn.query_int_cached("SELECT COALESCE((SELECT number FROM number_claims WHERE "
                                                      "organization_id = ?1 AND kind = ?2 AND number < '' ORDER BY "
                                                      "number DESC LIMIT 1), 0) + 1",
                                                      org, kind.name));
    } else {
      BUKIRA_TRY_ASSIGN(number, next_document_number(conn, *kind.claimed, org));
    }
    // A plain insert this time: a clash must fail the call, since an ignored one would return a
    // number that nobody holds a claim to.
    BUKIRA_TRY(
        conn.execute_cached("INSERT INTO number_claims (organization_id, kind, id, number) VALUES (?1, ?2, ?3, ?4)",
                            org, kind.name, id, number));
  }

  BUKIRA_TRY_ASSIGN(const bool rows_before, held_rows_before(kind, org));
  // With no rows of this kind at the first look, there is nothing to move or renumber, and the
  // holder search is saved for each record.
  if (!rows_before) return number;
  BUKIRA_TRY_ASSIGN(auto holding, rows_holding(kind, org, id, number));
  if (holding.own) {
    // This book's own row, whose record came back: the number is used here.
    BUKIRA_TRY(
        conn.execute_cached("UPDATE number_claims SET held_here = 1 WHERE organization_id = ?1 AND kind = ?2 "
                            "AND id = ?3",
                            org, kind.name, id));
  }
  // The others leave first, so the own row does not come to share its new number with a row that
  // is about to move.
  BUKIRA_TRY(move_aside(kind, org, holding.others, number));
  // The user knew it by the number its record carries.
  if (holding.own && *holding.own != number) BUKIRA_TRY(renumber(kind, id, carried.value_or(*holding.own), number));
  return number;
}

// Finds the rows that stand in the way of `number`, and the number the row `id` has now. `own` is
// set whenever that row is stored in the organisation, even under a different number; it stays
// empty when the row is not there.
template <class Number>
Result<NumberClaims::Holding<Number>> NumberClaims::rows_holding(const NumberedKind& kind, const std::string& org,
                                                                 const std::string& id, const Number& number) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt, kept(kept_[kind.slot].holding, [&] {
                      // One select by number and one by id. A row `id` that already bears the
                      // number comes out of both, which only sets `own` twice to the same value.
                      const std::string select = std::string("SELECT id, ") + kind.column + " FROM " + kind.table;
                      return select + " WHERE organization_id = ?1 AND " + kind.column + " = ?2 UNION ALL " + select +
                             " WHERE id = ?3 AND organization_id = ?1";
                    }));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(org, number, id);
  Holding<Number> holding;
  while (true) {
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (!found) break;
    std::string holder = stmt->text_or_empty(0);
    if (holder == id) {
      holding.own = read_number<Number>(*stmt, 1);
    } else {
      holding.others.push_back(std::move(holder));
    }
  }
  return holding;
}

// Gives each unclaimed holder the next number of the book's own series. The new number is asked
// for inside the loop, after the holder before has been updated. It is not claimed, so a later
// claim to it can move the row again.
template <class Number>
Result<void> NumberClaims::move_aside(const NumberedKind& kind, const std::string& org,
                                      const std::vector<std::string>& holders, const Number& number) {
  auto& conn = db_.conn();
  for (const auto& holder : holders) {
    // A claimed row keeps its number; only a number held until claimed moves.
    BUKIRA_TRY_ASSIGN(auto claim_held, claimed<Number>(kind, org, holder));
    if (claim_held) continue;
    Number aside{};
    if constexpr (std::is_same_v<Number, int64_t>) {
      BUKIRA_TRY_ASSIGN(aside, ledger::next_entry_number(conn, org));
    } else {
      BUKIRA_TRY_ASSIGN(aside, next_document_number(conn, *kind.book, org));
    }
    BUKIRA_TRY(renumber(kind, holder, number, aside));
  }
  return {};
}

// Whether the organisation had rows of this kind when first asked. That answer is kept, and
// finish() does not clear it: rows written later do not turn a false into a true. A book that
// began empty thus goes on skipping the holder search.
Result<bool> NumberClaims::held_rows_before(const NumberedKind& kind, const std::string& org) {
  const auto key = std::make_pair(kind.slot, org);
  if (auto known = rows_before_.find(key); known != rows_before_.end()) return known->second;
  BUKIRA_TRY_ASSIGN(const int64_t held, db_.conn().query_int(std::string("SELECT EXISTS (SELECT 1 FROM ") + kind.table +
                                                                 " WHERE organization_id = ?1)",
                                                             org));
  rows_before_.emplace(key, held != 0);
  return held != 0;
}

// Frees a number without claiming it: unclaimed rows that bear it move on, claimed ones stay, and
// the row `id` itself is not touched.
template <class Number>
Result<void> NumberClaims::make_room(const NumberedKind& kind, const std::string& org, const std::string& id,
                                     const Number& number) {
  BUKIRA_TRY_ASSIGN(const bool rows_before, held_rows_before(kind, org));
  if (!rows_before) return {};
  BUKIRA_TRY_ASSIGN(auto holding, rows_holding(kind, org, id, number));
  return move_aside(kind, org, holding.others, number);
}

// Writes the new number and notes what finish() has to tell and rename. `from` is the number the
// notice will quote, which need not be the one stored: claim() passes the carried number when
// there is one.
template <class Number>
Result<void> NumberClaims::renumber(const NumberedKind& kind, const std::string& id, const Number& from,
                                    const Number& to) {
  auto& conn = db_.conn();
  BUKIRA_TRY(
      conn.execute_cached(std::string("UPDATE ") + kind.table + " SET " + kind.column + " = ?2 WHERE id = ?1", id, to));
  // Whoever claimed the number the row leaves: another installation's row,
  // or one of this book's own, stored (one that moved onto it) or gone since
  // (a reset of all data, a removal): 0, 1 or 2.
  const std::string table(kind.table);
  // The claim on the number left behind is looked up in the organisation of the moved row. No
  // claim at all counts as 0, like one that held_here does not mark as used in this book. A marked
  // claim gives 2 while its row is stored and 1 once it is gone.
  BUKIRA_TRY_ASSIGN(const int64_t claimer,
                    conn.query_int_cached("SELECT COALESCE((SELECT CASE WHEN NOT c.held_here THEN 0 WHEN EXISTS "
                                          "(SELECT 1 FROM " +
                                              table +
                                              " WHERE id = c.id) THEN 2 ELSE 1 END FROM number_claims c "
                                              "WHERE c.kind = ?1 AND c.number = ?2 AND c.organization_id = "
                                              "(SELECT organization_id FROM " +
                                              table + " WHERE id = ?3)), 0)",
                                          kind.name, from, id));
  const auto by = claimer == 2   ? Renumbered::By::this_book
                  : claimer == 1 ? Renumbered::By::this_book_before
                                 : Renumbered::By::another_installation;
  // The first note for a row stays. A row that goes from INV-0003 to INV-0005 and then to INV-0008
  // is told as a move from INV-0003 to INV-0008, as the notice reads the final number from the
  // table.
  renumbered_.emplace(std::make_pair(kind.slot, id), Renumbered{shown(from), by});
  // Only documents are named in descriptions by this code, so an entry needs no renaming. The
  // comparisons are by address and hold only for the constants above.
  if (&kind != &kEntries) to_name_.emplace(&kind == &kBills, id);
  return {};
}

Result<std::string> NumberClaims::claim_document(bool bill, const std::string& organization_id, const std::string& id,
                                                 const std::optional<std::string>& carried) {
  return claim<std::string>(document_kind(bill), organization_id, id, carried);
}

Result<int64_t> NumberClaims::claim_entry(const std::string& organization_id, const std::string& id,
                                          std::optional<int64_t> carried) {
  return claim<int64_t>(kEntries, organization_id, id, carried);
}

// Meant for a number that is already settled: nothing is returned, so the caller's number stands
// whatever the search finds.
Result<void> NumberClaims::make_room_for_document(bool bill, const std::string& organization_id, const std::string& id,
                                                  const std::string& number) {
  return make_room<std::string>(document_kind(bill), organization_id, id, number);
}

Result<void> NumberClaims::make_room_for_entry(const std::string& organization_id, const std::string& id,
                                               int64_t number) {
  return make_room<int64_t>(kEntries, organization_id, id, number);
}

// Even a row whose number did not change is noted, since entries may name the document by another
// number.
void NumberClaims::document_written(bool bill, const std::string& id) {
  to_name_.emplace(bill, id);
}

// Notes which documents the new entry may name; no table is read here. An entry without both a
// source type and a source id names none.
void NumberClaims::entry_written(const std::optional<std::string>& source_type,
                                 const std::optional<std::string>& source_id) {
  if (!source_type || !source_id) return;
  const std::string& type = *source_type;
  if (type == "reversal") {
    // A reversal points at the entry it reverses, not at a document. finish() follows that link
    // later, so the reversed entry need not be stored yet.
    reversed_.insert(*source_id);
    return;
  }
  // A payment's (and a voided entry's) source is an invoice or a bill.
  if (type == "invoice" || type == "payment" || type == "voided") to_name_.emplace(false, *source_id);
  if (type == "bill" || type == "payment" || type == "voided") to_name_.emplace(true, *source_id);
}

// Order matters within: the reversals add to to_name_, so they are resolved before it is walked. A
// failure returns before the notes are cleared.
Result<void> NumberClaims::finish() {
  auto& conn = db_.conn();
  for (const auto& voided : reversed_) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn.cached("SELECT source_id FROM journal_entries WHERE id = ?1 AND "
                                                        "source_type = 'voided' AND source_id IS NOT NULL"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(voided);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    // The reversed entry is not stored, or is not the void of a document: there is no number to
    // correct.
    if (!found) continue;
    const std::string document = stmt->text_or_empty(0);
    to_name_.emplace(false, document);
    to_name_.emplace(true, document);
  }
  for (const auto& [bill, id] : to_name_) BUKIRA_TRY(name_in_entries(bill, id));
  for (const auto& [row, from] : renumbered_) {
    // The slot in the key tells an entry from a document, and below a bill from an invoice.
    if (row.first == kEntries.slot) {
      BUKIRA_TRY(leave_entry_notice(row.second, from));
    } else {
      BUKIRA_TRY(leave_notice(row.first == kBills.slot, row.second, from));
    }
  }
  reversed_.clear();
  to_name_.clear();
  renumbered_.clear();
  return {};
}

namespace {

// A row whose description names another number of the document's series,
// with its description renamed.
struct Renamed {
  std::string id;
  std::string description;
};

// The rows the statement reads ((id, description) for `key`) that name the document by
// another number than `number`.
Result<std::vector<Renamed>> misnamed(db::Statement* stmt, const std::string& key, const std::string& prefix,
                                      const std::string& number) {
  // All rows are collected before the statement is reset and the caller updates anything, so no
  // update changes a table while this select is still stepping through it.
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(key);
  std::vector<Renamed> rows;
  while (true) {
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (!found) break;
    std::string description = stmt->text_or_empty(1);
    std::string renamed = name_document(description, prefix, number);
    if (renamed != description) rows.push_back({stmt->text_or_empty(0), std::move(renamed)});
  }
  return rows;
}

}  // namespace

// Brings the descriptions of a document's entries, and of their lines, to the number that its row
// bears now. It reads that number from the table, so it has to run after the last renumbering.
Result<void> NumberClaims::name_in_entries(bool bill, const std::string& id) {
  auto& conn = db_.conn();
  const NumberedKind& kind = document_kind(bill);
  std::string number;
  {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, kept(kept_[kind.slot].number, [&] {
                        return std::string("SELECT ") + kind.column + " FROM " + kind.table + " WHERE id = ?1";
                      }));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (!found) return {};
    number = stmt->text_or_empty(0);
  }
  // Needs the series of a document; document_kind() never yields the entries' kind, whose pointer
  // is null.
  const std::string prefix(kind.book->prefix);
  // The document's entry, its payments', and the reversal of any of them voided.
  BUKIRA_TRY_ASSIGN(db::Statement * entries_statement, kept(entries_naming_, [] {
                      return "SELECT id, description FROM journal_entries WHERE source_id = ?1 AND source_type IN "
                             "('invoice', 'bill', 'payment', 'voided') UNION ALL SELECT r.id, r.description FROM "
                             "journal_entries v JOIN journal_entries r ON r.source_id = v.id AND r.source_type = "
                             "'reversal' WHERE v.source_id = ?1 AND v.source_type = 'voided'";
                    }));
  BUKIRA_TRY_ASSIGN(db::Statement * lines_statement, kept(lines_naming_, [] {
                      return "SELECT id, description FROM journal_lines WHERE journal_entry_id = ?1 AND description "
                             "IS NOT NULL";
                    }));
  BUKIRA_TRY_ASSIGN(const auto entries, misnamed(entries_statement, id, prefix, number));
  // Lines are looked at only where the entry's own description had to change; an entry that
  // already names the right number, or none, keeps its lines unread.
  for (const auto& entry : entries) {
    BUKIRA_TRY(
        conn.execute_cached("UPDATE journal_entries SET description = ?2 WHERE id = ?1", entry.id, entry.description));
    // Its lines were written with the same number as its description.
    BUKIRA_TRY_ASSIGN(const auto lines, misnamed(lines_statement, entry.id, prefix, number));
    for (const auto& line : lines) {
      BUKIRA_TRY(
          conn.execute_cached("UPDATE journal_lines SET description = ?2 WHERE id = ?1", line.id, line.description));
    }
  }
  return {};
}

namespace {

// Why a row left its number, after "karena nomor {from}": `other` names
// another row of its kind ("faktur lain").
std::string why_moved(const NumberClaims::Renumbered& moved, const std::string& other) {
  // The break leads to the return after the switch, so a claim not known to be this book's reads
  // as another device's.
  switch (moved.by) {
    case NumberClaims::Renumbered::By::another_installation:
      break;
    case NumberClaims::Renumbered::By::this_book:
      return " kini dipakai " + other + " di perangkat ini.";
    case NumberClaims::Renumbered::By::this_book_before:
      return " sudah pernah dipakai di perangkat ini sebelum datanya dihapus.";
  }
  return " sudah dipakai di perangkat lain.";
}

}  // namespace

// Tells the owner that a document has a new number, for instance "Faktur INV-0003 untuk … kini
// bernomor INV-0007 karena nomor INV-0003 sudah dipakai di perangkat lain.". A document that is no
// longer stored leaves no notice.
Result<void> NumberClaims::leave_notice(bool bill, const std::string& id, const Renumbered& moved) {
  const std::string& from = moved.from;
  const NumberedKind& kind = document_kind(bill);
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    db_.conn().cached(std::string("SELECT d.organization_id, d.") + kind.column +
                                      ", d.total_amount, COALESCE(c.name, '') FROM " + kind.table +
                                      " d LEFT JOIN contacts c ON c.id = d.contact_id WHERE d.id = ?1"));
  Notice notice;
  // Declared outside the block because the sentence is finished after the statement has been
  // reset.
  std::string to;
  {
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (!found) return {};
    notice.organization_id = stmt->text_or_empty(0);
    to = stmt->text_or_empty(1);
    // The row came back to the number it left, so for the owner nothing has changed.
    if (to == from) return {};
    const std::string party = stmt->text_or_empty(3);
    const std::string amount = " (Rp " + whole_rupiah(stmt->real_or_zero(2)) + ")";
    notice.message =
        bill ? "Tagihan " + from + " dari " + party + amount : "Faktur " + from + " untuk " + party + amount;
  }
  notice.type = NoticeType::document_renumbered;
  notice.title = bill ? "Nomor tagihan berubah" : "Nomor faktur berubah";
  notice.message +=
      " kini bernomor " + to + " karena nomor " + from + why_moved(moved, bill ? "tagihan lain" : "faktur lain");
  notice.reference_type = kind.name;
  notice.reference_id = id;
  return store_notice(db_, notice);
}

// Tells of an entry's new number, with its description and the sum of its debits to recognise it
// by; without a description the amount stands alone. For a reversal the source of the reversed
// entry is checked as well. An entry with no source matches no invoice or bill and is told.
Result<void> NumberClaims::leave_entry_notice(const std::string& id, const Renumbered& moved) {
  // An entry a document posted (its own, a payment's, their voids) is known
  // by the document's number, which its description names, and a stock
  // correction by what it corrects: only the entries the owner knows by
  // their own number are told.
  BUKIRA_TRY_ASSIGN(
      db::Statement * stmt,
      db_.conn().cached(
          "SELECT e.organization_id, e.entry_number, e.description, (SELECT COALESCE(SUM(debit_amount), 0) FROM "
          "journal_lines WHERE journal_entry_id = e.id) FROM journal_entries e LEFT JOIN journal_entries v ON "
          "e.source_type = 'reversal' AND v.id = e.source_id WHERE e.id = ?1 AND NOT EXISTS (SELECT 1 FROM invoices "
          "WHERE id IN (e.source_id, v.source_id)) AND NOT EXISTS (SELECT 1 FROM bills WHERE id IN (e.source_id, "
          "v.source_id)) AND NOT (e.source_type = 'adjustment' AND e.source_id IS NOT NULL)"));
  Notice notice;
  {
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (!found) return {};
    notice.organization_id = stmt->text_or_empty(0);
    const std::string to = "#" + std::to_string(stmt->integer_or_zero(1));
    // moved.from holds the bare digits, so both sides get their "#" before they are compared: "12"
    // becomes "#12".
    const std::string from = "#" + moved.from;
    if (to == from) return {};
    const std::string description = stmt->text_or_empty(2);
    const std::string amount = "Rp " + whole_rupiah(stmt->real_or_zero(3));
    notice.message = "Jurnal " + from + " (" + (description.empty() ? amount : description + ", " + amount) +
                     ") kini bernomor " + to + " karena nomor " + from + why_moved(moved, "jurnal lain");
  }
  notice.type = NoticeType::document_renumbered;
  notice.title = "Nomor jurnal berubah";
  notice.reference_type = kEntries.name;
  notice.reference_id = id;
  return store_notice(db_, notice);
}

}  // namespace bukira::commands::remote_apply
