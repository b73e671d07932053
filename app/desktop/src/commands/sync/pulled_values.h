#pragma once
// The values of a pulled change record, read through the readers of the
// commands that write the same rows from what a user types: amounts and
// quantities (core/values.h), dates (check_date), texts by their keys
// (core/text_limits.h), an entry's balance (ledger::refuse_unbalanced). A
// peer's record is stored for good and read by every report, so it passes
// the same bounds as an entry typed here; the first value refused gives the
// record's refusal, in the reader's own words. Nothing here asks the
// database: who owns an id and what else holds a number is the apply's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/inventory/stock_movements.h"
#include "core/result.h"
#include "reply/json.h"

namespace bukira::commands::pulled {

// The time stamps as given (empty when not a text); the apply fills in the
// missing ones.
struct Stamps {
  std::string created_at;
  std::string updated_at;
};

struct Account {
  std::string organization_id;
  std::string code;
  std::string name;
  std::string account_type;
  std::optional<std::string> parent_id;
  int64_t is_active = 1;
  Stamps stamps;
};

struct Contact {
  std::string organization_id;
  std::string name;
  std::string contact_type;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> tax_id;
  Stamps stamps;
};

struct Product {
  std::string organization_id;
  std::string name;
  std::optional<std::string> sku;
  std::string unit;
  double average_cost = 0;
  double quantity_on_hand = 0;
  int64_t is_active = 1;
  Stamps stamps;
  std::optional<std::string> category;
  double selling_price = 0;
};

// A line of an entry that is written: one with an id.
struct Line {
  std::string id;
  std::string account_id;
  double debit = 0;
  double credit = 0;
  std::optional<std::string> description;
  std::optional<std::string> account_code;  // when the record names it
};

struct Entry {
  std::string organization_id;
  int64_t entry_number = 0;
  std::string date;
  std::string description;
  std::optional<std::string> source_type;
  std::optional<std::string> source_id;
  int64_t is_posted = 1;
  // Without `lines` (or with something other than a list) the stored lines stay.
  bool carries_lines = false;
  std::vector<Line> lines;
  Stamps stamps;
};

// A payment of an invoice or a bill, carried by its document.
struct Payment {
  std::string id;
  double amount = 0;
  std::string date;
  std::optional<std::string> journal_entry_id;
  std::string created_at;  // empty when not given
};

// An invoice or a bill; `number` is read under the kind's own key.
struct Document {
  std::string organization_id;
  std::string number;
  std::string contact_id;
  std::string date;
  std::string due_date;
  std::string status;
  double total_amount = 0;
  std::optional<std::string> journal_entry_id;
  std::optional<std::string> notes;
  Stamps stamps;
  // What its record carries of its payments (none, without `payments`).
  std::vector<Payment> payments;
  // A bill's category, when its record carries one as a text.
  std::optional<std::string> category;
};

// A stock movement carried by the record of what booked it (an entry, or a
// product for its opening).
struct Movement {
  std::string id;
  std::string product_id;
  double quantity = 0;
  double unit_cost = 0;
  int64_t enters_average = 0;
  inventory::StockKind kind = inventory::StockKind::sale;
  std::string created_at;  // empty when not given
  std::optional<double> counted;
  std::optional<std::string> reverses;
};

// Each reads the members named like the row's columns from `data`: a text
// that is missing or not a text reads as empty (or none, where the column
// takes NULL), a missing number as 0; an amount or quantity given as anything
// but a JSON number is refused with its reader's text ("Jumlah tidak valid:
// {value}", "Kuantitas tidak valid: {value}", the value as given). Flags
// (`is_active`, `is_posted`) are 1 unless given as the number 0; any other
// number is refused with "Nilai {key} tidak valid: {value}". An entry's
// number is a whole number from 1, else "Nomor jurnal tidak valid: {value}".
// A product's selling price passes check_amount like its cost. A type or a
// status must be one of the table's words, else "Jenis akun tidak valid:
// {text}", "Jenis kontak tidak valid: {text}", "Status tidak valid: {text}".
Result<Account> read_account(const command::Json& data);
Result<Contact> read_contact(const command::Json& data);
Result<Product> read_product(const command::Json& data);
inline constexpr const char* kLineOnBothSides = "Baris jurnal tidak boleh berisi debit dan kredit sekaligus";

// A line whose `id` is not a non-empty text is left out, unread; one with
// both a debit and a credit is refused with kLineOnBothSides. The lines
// kept (of two under one id, the later) must balance, and carry some value,
// a sen at least (ledger::kEntryNoValue otherwise: no lines, or only zeros
// or less than a sen), as a typed entry's must, except the lines of 0 of a
// stock count's entry (or its reversal) that carries the count's movements,
// as the count posts them; an entry without `lines`
// keeps its stored ones, unchecked. Every line is money as the books post
// it, whatever the entry's source type: each side passes
// check_stored_sen_amount, judged by its text as written, as a typed line's
// is, but for the rest binary arithmetic leaves in a sum an earlier version
// stored.
Result<Entry> read_entry(const command::Json& data);
// A document's total is whole sen (check_stored_sen_amount), as its entry posts it,
// and must carry some value: a total of 0 is refused with `no_value`
// (ledger::kInvoiceNoValue, ledger::kBillNoValue). Its payments
// are read like an entry's lines: one whose `id` is not a non-empty text is
// left out; each amount passes check_stored_sen_amount and must be above 0
// (ledger::kPaymentNoValue), each date check_date.
Result<Document> read_document(const command::Json& data, const char* number_key, const char* no_value);
// The stock movements a record carries under `stock_movements`; none when it
// carries no list there. Read like an entry's lines: one whose `id` is not a
// non-empty text is left out. A quantity, and a count's quantity found
// (`counted`, none when missing or null), passes check_quantity_on_hand (a
// movement takes stock off as well as adding it), a unit cost check_amount,
// `enters_average` is 0 or 1; `reverses` is an optional text; one naming no
// product is refused with "Pergerakan stok tanpa produk".
Result<std::optional<std::vector<Movement>>> read_movements(const command::Json& data);

// The number a record carries as its readers take it: an entry's whole
// number from 1, a document's non-empty text within its key's limit. None
// when it carries none that reads.
std::optional<int64_t> carried_entry_number(const command::Json& data);
std::optional<std::string> carried_document_number(const command::Json& data, const char* number_key);

}  // namespace bukira::commands::pulled
