#pragma once
// The sample-data file: one demonstration business as a JSON text, read whole
// and checked whole before anything is written. The reader is strict and
// positional: a text it refuses yields one message ending in " at line {}
// column {}", unless it is too large to be read at all. Each record keeps the
// line it begins on, where the check of its values places a refusal.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/values.h"

namespace bukira::commands::sample {

struct SampleMeta {
  std::string name;
  std::string industry;
  std::string period_start;
  std::string period_end;
  std::string description;
};

struct SampleContact {
  std::string id;
  std::string name;
  std::string type;
  std::string phone;
  std::string address;
  size_t line = 0;  // the text line the record begins on, from 1
};

struct SampleProduct {
  std::string id;
  std::string name;
  std::string sku;
  std::string unit;
  double price = 0;
  double cost = 0;
  std::optional<double> stock;
  size_t line = 0;  // the text line the record begins on, from 1
};

struct SampleJournalLine {
  std::string account;
  std::optional<std::string> account_name;
  EnteredAmount debit;
  EnteredAmount credit;
  size_t line = 0;  // the text line the record begins on, from 1
};

struct SampleJournal {
  std::string id;
  std::string date;
  std::string description;
  std::vector<SampleJournalLine> lines;
  size_t line = 0;  // the text line the record begins on, from 1
};

// An item of an invoice or a bill; `price` is also read from `unit_price`.
struct SampleItem {
  std::optional<std::string> product_id;
  std::optional<std::string> description;
  double qty = 0;
  std::optional<double> price;
  std::optional<double> amount;
  std::optional<double> total;
  size_t line = 0;  // the text line the record begins on, from 1
};

// An invoice or a bill.
struct SampleDocument {
  std::string id;
  std::string date;
  std::string due_date;
  std::string contact_id;
  std::string status;
  std::vector<SampleItem> items;
  std::optional<EnteredAmount> total;
  size_t line = 0;  // the text line the record begins on, from 1
};

struct SampleBankTx {
  std::string id;
  std::string date;
  std::string description;
  EnteredAmount amount;
  std::string type;
  size_t line = 0;  // the text line the record begins on, from 1
};

struct SampleData {
  SampleMeta meta;
  std::vector<SampleContact> contacts;
  std::vector<SampleProduct> products;
  std::vector<SampleJournal> journals;
  std::vector<SampleDocument> invoices;
  std::vector<SampleDocument> bills;
  std::vector<SampleBankTx> bank_transactions;
};

// Reads a whole sample-data text, or fails with the reader's message and the
// position where it stopped ("missing field `meta` at line 1 column 2"). A
// text larger than a file the user may pick (kFileContentLimit) is refused
// unread, with kFileTooLarge.
Result<SampleData> read_sample_data(std::string_view text);

// Reads every value that the import keeps of a file through the reader of
// its kind, as if it came through a command: each text against the limit of
// its key, dates through check_date, prices, item amounts and stock through
// check_amount and check_quantity. What the import posts is money in whole
// sen and worth something (check_sen_amount, check_has_value): each journal
// line on one side, each journal with lines and balanced by the ledger's
// rule, each bank line, each document's total, which is its items' sum
// rounded to the sen (an item's amount is quantity × price, to the sen).
// Fills in what the file leaves out: an item's price (0) and amount
// (quantity × price), a document's total, a product's stock (0), an item's
// description (""). The first refusal, in file order, is the reader's text
// after the line of its record: "Baris 12: Tanggal tidak valid: 2025-13-45".
Result<void> check_sample_values(SampleData& data);

}  // namespace bukira::commands::sample
