#pragma once
// The sample-data file: one demonstration business as a JSON text, read whole
// before anything is written. The reader is strict and positional: a text it
// refuses yields one message ending in " at line {} column {}".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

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
};

struct SampleProduct {
  std::string id;
  std::string name;
  std::string sku;
  std::string unit;
  double price = 0;
  double cost = 0;
  std::optional<double> stock;
};

struct SampleJournalLine {
  std::string account;
  std::optional<std::string> account_name;
  double debit = 0;
  double credit = 0;
};

struct SampleJournal {
  std::string id;
  std::string date;
  std::string description;
  std::vector<SampleJournalLine> lines;
};

// An item of an invoice or a bill; `price` is also read from `unit_price`.
struct SampleItem {
  std::optional<std::string> product_id;
  std::optional<std::string> description;
  double qty = 0;
  std::optional<double> price;
  std::optional<double> amount;
  std::optional<double> total;
};

// An invoice or a bill.
struct SampleDocument {
  std::string id;
  std::string date;
  std::string due_date;
  std::string contact_id;
  std::string status;
  std::vector<SampleItem> items;
  std::optional<double> total;
};

struct SampleBankTx {
  std::string id;
  std::string date;
  std::string description;
  double amount = 0;
  std::string type;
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
// position where it stopped ("missing field `meta` at line 1 column 2").
Result<SampleData> read_sample_data(std::string_view text);

}  // namespace bukira::commands::sample
