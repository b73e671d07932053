#pragma once
// What the application of pulled change records shares among its files: the
// Applier, which writes one record at a time, and the few facts about
// records and documents its parts read. Not for use outside commands/sync.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/documents/document_voids.h"
#include "commands/sync/bulk_load.h"
#include "commands/sync/number_claims.h"
#include "commands/sync/pulled_values.h"
#include "commands/sync/sync.h"
#include "commands/sync/sync_internal.h"
#include "db/deleted_rows.h"
#include "ledger/line_check.h"
#include "reply/encode.h"

namespace bukira::commands::remote_apply {

using command::Json;

// Why a record is refused, said after its label ("Faktur INV-0003: …").
inline constexpr const char* kOtherOrganization = "datanya milik organisasi lain";
inline constexpr const char* kNoOrganization = "organisasinya tidak ada di buku ini";

// The organisation a record names, read before its values: a record of
// another organisation is refused as such, whatever it holds. None when the
// record leaves it out (no member, null or an empty text): such a record
// belongs to the organisation being pulled.
inline std::optional<std::string> organization_named(const Json& data) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find("organization_id");
  if (it == data.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
    return std::nullopt;
  }
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Whether the record's data leaves out a column of its row (its id and time
// stamps aside, which have rules of their own).
template <class Row>
bool leaves_out_columns(const Json& data) {
  if (!data.is_object()) return true;
  return std::apply(
      [&](const auto&... fields) {
        auto missing = [&](const auto& f) {
          using M = std::remove_cvref_t<decltype(std::declval<Row&>().*(f.member))>;
          if constexpr (command::is_vector_v<M>) {
            return false;
          } else {
            return f.name != "id" && f.name != "created_at" && f.name != "updated_at" && !data.contains(f.name);
          }
        };
        return (missing(fields) || ...);
      },
      Row::fields());
}

// The names that tell an invoice and its payments from a bill and its.
struct DocumentTables {
  const char* table;
  const char* number_column;
  const char* payment_table;
  const char* document_column;
  const char* no_value;  // the refusal of a total of 0
};
inline constexpr DocumentTables kInvoiceTables{"invoices", "invoice_number", "invoice_payments", "invoice_id",
                                               ledger::kInvoiceNoValue};
inline constexpr DocumentTables kBillTables{"bills", "bill_number", "bill_payments", "bill_id",
                                            ledger::kBillNoValue};

// Applies records one by one on statements the connection keeps prepared (a
// large pull runs the same few statements hundreds of thousands of times).
// A refused record leaves nothing of itself behind, and the records after it
// still go in. Most records are refused, if at all, before they write or by
// their one statement, which the engine undoes by itself; a new journal
// entry refused part-way is taken out again row by row; only a record that
// changes stored journal rows (a stored entry written again, an entry
// deleted) runs under a savepoint. (A savepoint over many records would make
// every later statement that keeps its own undo record pay for all of them.)
class Applier {
 public:
  Applier(db::Db& db, BulkLoad& bulk, std::optional<std::string> organization_id)
      : db_(db), conn_(db.conn()), bulk_(bulk), org_(std::move(organization_id)) {}

  // What became of a record: applied, not handled (its type or action), or
  // refused with its text and nothing of it written. The text names the
  // record as the user sees it and says why in their words.
  struct Handled {
    enum class Kind { applied, skipped, refused } kind = Kind::applied;
    std::string refusal;
  };

  // Applies the record; fails only when the database fails in a way that
  // leaves the record half written. A row the record needs that a deletion
  // removed is put back first (commands/sync/apply_deletions.cpp).
  Result<Handled> apply(const RemoteRecord& record);

  // After the last record and the bulk load's end: the products whose
  // movements the pull stored or removed take the figures their movements
  // give, each replayed once, and what the numbers claimed during the pull
  // leave to do (number_claims.h).
  Result<void> finish();

 private:
  // Applied, or refused with nothing of it written: why, as a reason said
  // after the record's label ("Faktur INV-0003: kontaknya belum ada di buku
  // ini"), or as what is said of it ("Akun 1-1000 Kas tidak dapat
  // dinonaktifkan selama saldonya tidak nol").
  struct Outcome {
    std::optional<std::string> refusal;
    bool said_of_record = false;
  };

  static Outcome refused(std::string reason) { return {std::move(reason), false}; }
  static Outcome refused_as(std::string predicate) { return {std::move(predicate), true}; }

  // A write the engine refused for a cause no check before it foresaw: said
  // in general words, the engine's own going to the log.
  static Outcome unforeseen(Error error);

  // Runs a kept statement; the engine's message when it fails.
  template <class... Args>
  Result<void> run(const std::string& sql, const Args&... args) {
    return conn_.execute_cached(sql, args...);
  }

  // Runs one of the statements every new entry runs, kept at hand in `kept`
  // after its first use: looking it up by its text each time costs more than
  // a large pull can spare. Its texts are read in place, not copied; the
  // reset after the run lets go of them.
  template <class... Args>
  Result<void> run_kept(db::Statement*& kept, const char* sql, const Args&... args) {
    if (!kept) {
      BUKIRA_TRY_ASSIGN(kept, conn_.cached(sql));
    }
    kept->bind_all_in_place(args...);
    auto done = kept->run();
    kept->reset();
    return done;
  }

  // The first column of the first row as text, if there is a row and it is not null.
  template <class... Args>
  Result<std::optional<std::string>> first_text(const std::string& sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn_.cached(sql));
    stmt->bind_all(args...);
    auto row = stmt->step();
    std::optional<std::string> value;
    if (row && *row && !stmt->is_null(0)) value = stmt->text_or_empty(0);
    stmt->reset();
    if (!row) return std::move(row).error();
    return value;
  }

  // The organisation of the stored row with this id, if there is one.
  Result<std::optional<std::string>> owner_of(const char* table, const std::string& id);

  // A row, or a reference, stored under another organisation: the refusal's text.
  Result<std::optional<std::string>> other_organization(const char* table, const std::optional<std::string>& id);

  // The refusal of a check made before writing that did not pass: its
  // reason, or the database's failure when it could not be made. A check
  // that passed holds no reason to read: given one, the record is refused
  // in general words rather than taken as applied with nothing written.
  static Outcome refusal_of(Result<std::optional<std::string>> check) {
    if (!check) return unforeseen(std::move(check).error());
    if (!check->has_value()) return unforeseen(Error{"a check that passed was taken for its refusal"});
    return refused(std::move(**check));
  }

  // A record that writes one statement: refused, nothing written, when it fails.
  template <class... Args>
  Result<Outcome> write_one(const std::string& sql, const Args&... args) {
    if (auto done = run(sql, args...); !done) return unforeseen(std::move(done).error());
    return Outcome{};
  }

  // The reason a record cannot go to the organisation: none when it is stored.
  Result<std::optional<std::string>> missing_organization(const std::string& organization_id);

  // A "delete": a contact or an account still in use here stays, and so does
  // a product, which is made inactive; what a deletion removes is kept among
  // the deleted rows. Other rows still in use refuse the record.
  Result<Outcome> remove(const RemoteRecord& record, const char* table);

  // Whether anything stored refers to the row.
  Result<bool> in_use(const std::string& entity_type, const std::string& id);

  // Puts the organisation's row under `id` back from the deleted rows, when
  // a copy is kept there: whether it did. `needed` for a row another
  // record needs (its contact, its account), whose return is told to the
  // owner when they deleted the row themselves; not for a record of the row
  // itself, which brings it back as it says.
  Result<bool> put_back(db::DeletedKind kind, const std::string& organization_id, const std::string& id, bool needed);

  // The notices of the rows put back for the record just applied.
  Result<void> tell_put_back(const RemoteRecord& record);

  // A product made inactive stays inactive, whatever a later record of it
  // says (a whole book pushed again, an installation that had not seen the
  // removal): the record's data, or a copy of it saying so.
  Result<const Json*> stays_removed(const std::string& id, bool stored, const Json& given, Json& owned);

  // The products this book's owner removed that an entry's record moves
  // (sells, buys, counts) with movements this book did not know: another
  // installation used them, unaware of the removal.
  Result<std::vector<std::string>> removed_products_used(const Json& entry);
  void used_after_removal(const std::vector<std::string>& products, const std::string& entry_id);

  // Once the pull is in: a notice for each such product, naming the first
  // entry that used it and the stock it is left with.
  Result<void> tell_used_after_removal();

  // A "create" or an "update": the row under the record's id is written
  // again, or written new. Only that row is ever replaced: an entry or a
  // document takes the number its id claims, and a record whose code
  // another account holds is that account (but for the accounts of a chart
  // no entry has used yet, which it takes the place of).
  Result<Outcome> upsert(const RemoteRecord& record, const char* table);

  // Why a record cannot name the row `id` of `table`: no such row (the
  // reason `missing`), or one of another organisation. None when it can, or
  // names none. A row of a `restorable` kind that a deletion removed is put
  // back first.
  Result<std::optional<std::string>> reference(const char* table, const std::optional<std::string>& id,
                                               const char* missing,
                                               std::optional<db::DeletedKind> restorable = std::nullopt);

  // The organisation a record's rows go to: the one pulled for, else the one it names.
  std::optional<std::string> organization_of(const Json& given) const;

  // The organisation's account that a peer knows under `remote_id`, if this
  // book holds that account under an id of its own.
  Result<std::optional<std::string>> alias_of(const std::optional<std::string>& org, const std::string& remote_id);

  Result<void> remember_alias(const std::string& org, const std::string& remote_id, const std::string& account_id);

  // The id under which this book holds the account a record names: its own
  // when stored, else the account the peer's id stands for. None when not known.
  Result<std::optional<std::string>> known_account(const std::optional<std::string>& org, const std::string& id);

  // The account a pulled line posts to: the one stored under its id or
  // standing for it, else the organisation's account with the line's code
  // (remembered for the lines that carry no code), else, for an account
  // postings add on first need, that account added under the line's id, as
  // the peer holds it. None when the book does not know it yet.
  Result<std::optional<std::string>> line_account(const std::string& org, const pulled::Line& line);

  // An account: written under its id, or, when the organisation holds its
  // code under another id, onto that account, which the record's id then
  // stands for. (Written in place rather than replaced: the cash-flow
  // figures follow an account's code through its update, and would count a
  // replacement twice if it turned into an update.)
  Result<Outcome> upsert_account(const std::string& id, bool stored, const Json& given, bool fill_organization);

  // Why the record may not write the stored account: a code or a type other
  // than those its posted lines were made under, made inactive while its
  // balance is not zero, or a code another account holds. None when it may.
  Result<std::optional<Outcome>> guard_account(const std::string& account_id, const pulled::Account& a);

  // The number the record's id claims (number_claims.h), from the number its
  // record carries; none when the record names no organisation.
  Result<std::optional<std::string>> claim_document_number(bool bill, const std::string& id, const Json& given);
  Result<std::optional<int64_t>> claim_entry_number(const std::string& id, const Json& given);

  // An invoice or a bill: its references checked, written under its claimed number.
  Result<Outcome> upsert_document(bool bill, const std::string& id, bool stored, const Json& given,
                                  bool fill_organization, const std::optional<std::string>& claimed);

  // The record's data, or a copy of it completed: with the organisation being
  // pulled when it names none, and over a stored row, with the row's values
  // of the columns it leaves out (an update from an older installation
  // carried only what changed). Time stamps keep their own rule.
  template <class Row>
  Result<const Json*> completed(const char* table, const std::string& id, bool stored, const Json& given,
                                bool fill_organization, Json& owned) {
    const bool partial = stored && leaves_out_columns<Row>(given);
    if (!fill_organization && !partial) return &given;
    owned = given.is_object() ? given : Json::object();
    if (fill_organization) owned["organization_id"] = *org_;
    if (partial) {
      BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn_.cached(select_of<Row>(table) + " WHERE id = ?1"));
      stmt->bind_all(id);
      Row row;
      auto found = stmt->first_row();
      const bool read = found && command::read_row(*stmt, row);
      stmt->reset();
      if (read) {
        Json columns = command::encode(row);
        for (auto& [key, value] : columns.items()) {
          if (key != "created_at" && key != "updated_at" && !owned.contains(key)) owned[key] = std::move(value);
        }
      }
    }
    return &owned;
  }

  // The document's row, and the payments its record carries that are not
  // stored yet, once each. Its status is the highest of the record's, the
  // stored row's and the one its payments (stored and new) give: a record
  // made before a payment (a create that crossed the payment on its way)
  // never takes the payment's effect back. Once one of its payments' entries
  // is voided, though, the status is what the payments still counting give:
  // a void takes its payment's effect back. Applying a document posts
  // nothing: a payment's entry travels as a record of its own.
  Result<Outcome> write_document(const DocumentTables& t, const std::string& id, const pulled::Document& doc,
                                 bool stored);

  // A row's creation time as given, else now; its update time as given, else
  // its creation time as given, else now.
  std::string created_of(const pulled::Stamps& s) const;
  std::string updated_of(const pulled::Stamps& s) const;

  // The organisation of the id, if an entry holds it.
  Result<std::optional<std::string>> entry_owner(const std::string& id);

  // Whether an entry stored under another organisation holds the id: the
  // first reason given for refusing an entry, whatever else is wrong with it.
  bool held_elsewhere(const std::string& id);

  // The entry row, then its lines in place of the stored ones. Every check
  // runs before the first write: the values through their readers and the
  // lines' balance, the id's and the lines' accounts' organisation. A new
  // entry goes in as a new row under its claimed number; only when that
  // meets a stored row under its id is the stored one written again, in
  // place, under a savepoint, and keeps its number (its claim's). A line id
  // that another entry holds refuses the record. An entry that arrives
  // voided, or voids a stored one, takes with it what a void made here would
  // (take_with_void); a stored voided entry stays voided whatever a later
  // record of it says.
  Result<Outcome> upsert_entry(const std::string& id, const Json& d, const std::optional<int64_t>& claimed);

  // What the void of a pulled entry takes with it (take_with_void), and the
  // notices of the payments taken here that still count on the document it
  // voided.
  Result<void> take_void_with(const std::string& entry_id, const std::string& timestamp);

  // One notice per payment that counts on a voided document, naming the
  // document, the amount and what the owner must do: `void_arrived` when the
  // void came from another installation, else the payments did.
  Result<void> tell_stranded(bool bill, const std::string& document_id, const std::vector<StrandedPayment>& payments,
                             bool void_arrived);

  // Writes the entry's lines: the refusal when one of them cannot be
  // written (the lines before it stay written), or the database's failure.
  Result<std::optional<Outcome>> write_lines(const std::string& entry_id, const std::vector<pulled::Line>& lines);

  // The stock movements a record carries, read and checked before anything
  // is written: each names a product of `org` or one not stored (yet), and,
  // in a product's record (`product`), that product. None when the record
  // carries no list of them.
  struct Carried {
    std::optional<std::string> refusal;
    std::optional<std::vector<pulled::Movement>> movements;
  };
  Result<Carried> carried_movements(const Json& data, const std::string& org,
                                    const std::optional<std::string>& product);

  // Stores each movement not stored yet (movements never change), booked by
  // `entry` (none for a product's own), dated `created_at` when it carries no
  // date; its product takes the figures its movements give once every record
  // is in (settle_stock), replayed once from its first new movement.
  Result<void> store_movements(const std::string& org, const std::optional<std::string>& entry,
                               const std::vector<pulled::Movement>& movements, const std::string& created_at);
  void settle_stock(const std::string& product_id);

  // A product's opening is settled by the cloud's order, as numbers are: the
  // first record of the product a pull brings claims the opening it carries
  // (a claim of kind "stock_opening" in number_claims, its number the
  // movement's id). A stored opening that differs from the one claimed takes
  // its quantity and cost, its product replays from it, and the owner is
  // told which product changed and from what to what; later records of the
  // product never change a claimed opening. True when the claim is made now.
  Result<bool> claim_opening(const std::string& org, const pulled::Movement& opening);

  // A journal entry with the movements it booked, stored once the entry is;
  // a stock correction goes to upsert_correction.
  Result<Outcome> upsert_entry_with_stock(const std::string& id, const Json& d, const std::optional<int64_t>& claimed);

  // The date a void's reversal stored here keeps when another installation's
  // record of it arrives (the same void made there): `dated` becomes the
  // record with that date where it differs from the record's own.
  Result<void> date_shared_reversal(const std::string& id, const Json& d, Json& dated);

  // A stock correction of `movement` (commands/sync/apply_corrections.cpp):
  // the first record of its id claims its step of the chain and is written
  // over what this book holds under the id, dated on the first open day here
  // when its date is closed here (the owner is told); a later record of the
  // id changes nothing.
  Result<Outcome> upsert_correction(const std::string& id, const Json& d, const std::string& movement,
                                    const std::optional<int64_t>& claimed);

  // A correction as this book holds it: its date, its amount, and what it
  // corrects as the owner reads it ("Koreksi nilai persediaan Kopi").
  struct HeldCorrection {
    std::string date;
    double amount = 0;
    std::string what;
  };
  Result<std::optional<HeldCorrection>> held_correction(const std::string& id);

  // The owner's notice when the correction went in on another day than its
  // `kept` date (`booked`, that one being closed here), or when the one this
  // book `held` in a period closed here was replaced by another.
  Result<void> tell_correction_moved(const std::string& id, const std::string& org, const std::string& kept,
                                     const std::string& booked, const std::optional<HeldCorrection>& held);

  // A product: its own columns, never its quantity and cost over a stored
  // one, and the movements it carries. A new product's figures are what its
  // movements give; one that has none opens at the quantity and cost its
  // record gives (a record of an installation that kept no movements).
  Result<Outcome> upsert_product(const std::string& id, bool stored, const Json& given, bool fill_organization);

  // Before an entry is removed: the movements it booked go with what their
  // corrections posted, and their products take the figures the others give;
  // a stock correction removed leaves its movement to be made whole again.
  Result<void> remove_entry_movements(const std::string& entry_id);

  // The movement an entry's record names when it is a stock correction (an
  // "adjustment" naming a source).
  static std::optional<std::string> correction_source(const Json& d);

  // The products whose movements the pull stored or removed, each replayed
  // once, then the movements whose corrections the pull changed.
  Result<void> replay_stock();

  db::Db& db_;
  db::Connection& conn_;
  BulkLoad& bulk_;
  std::optional<std::string> org_;
  db::Statement* insert_entry_ = nullptr;
  db::Statement* insert_line_ = nullptr;
  // Owners of accounts looked up by lines; forgotten whenever accounts change.
  std::unordered_map<std::string, std::optional<std::string>> account_owners_;
  // Whether each organisation named so far is stored.
  std::unordered_map<std::string, bool> organizations_;
  // The rows put back for the record being applied, and the savepoint that
  // takes them out again when the record is refused after all.
  struct PutBack {
    db::DeletedKind kind;
    std::string organization_id;
    std::string id;
    bool tell;
  };
  std::vector<PutBack> put_back_;
  std::optional<db::Savepoint> putting_back_;
  // Contacts deleted here that a record of their own put back in this pull
  // (this book's own records pulled again bring a contact's creation back
  // ahead of its deletion): the deletion that follows is still this owner's.
  std::set<std::string> deleted_here_put_back_;
  NumberClaims claims_{db_};
  // Whether each organisation holds products its owner removed here.
  std::unordered_map<std::string, bool> removed_here_;
  // The products removed here that the pull used, each with the first entry that did.
  std::map<std::string, std::string> used_after_removal_;
  // Products whose movements the pull stored or removed, replayed at its end.
  std::set<std::string> settle_later_;
  // Movements whose corrections the pull wrote or removed: once every record
  // is in, each chain is topped up to what its movement needs.
  std::set<std::string> recheck_later_;
};

}  // namespace bukira::commands::remote_apply
