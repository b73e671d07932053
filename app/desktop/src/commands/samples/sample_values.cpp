// The check of a sample-data file's values (check_sample_values in
// sample_reader.h): the readers of the commands, applied to what the file holds.
#include "commands/samples/sample_reader.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/date.h"
#include "core/money.h"
#include "core/text_limits.h"
#include "core/values.h"
#include "ledger/line_check.h"
#include "ledger/posting.h"

namespace bukira::commands::sample {

namespace {

constexpr const char* kLineNoValue = "Baris jurnal harus memiliki nilai";
constexpr const char* kBankLineNoValue = "Transaksi bank harus memiliki nilai";

// A refusal placed on the line of its record, as the row imports place theirs.
Result<void> placed(size_t line, Result<void> checked) {
  if (checked) return {};
  return Error{"Baris " + std::to_string(line) + ": " + std::move(checked).error().message};
}

// The texts are measured by the file's own keys, which name them in the refusal.
Result<void> text(std::string_view key, const std::string& value) {
  if (auto refused = overlong(key, value)) return *refused;
  return {};
}

Result<void> date(std::string_view key, const std::string& value) {
  BUKIRA_TRY(text(key, value));
  return check_date(value);
}

Result<void> check_contact(const SampleContact& contact) {
  BUKIRA_TRY(text("name", contact.name));
  BUKIRA_TRY(text("type", contact.type));
  BUKIRA_TRY(text("phone", contact.phone));
  return text("address", contact.address);
}

Result<void> check_product(SampleProduct& product) {
  BUKIRA_TRY(text("name", product.name));
  BUKIRA_TRY(text("sku", product.sku));
  BUKIRA_TRY(text("unit", product.unit));
  // The price is what the import keeps, as the average cost; the cost is not kept.
  BUKIRA_TRY_ASSIGN(product.price, check_amount(product.price));
  BUKIRA_TRY_ASSIGN(product.stock, check_quantity(product.stock.value_or(0)));
  return {};
}

// What each line posts is money in the books: whole sen, and something.
Result<void> check_journal_line(SampleJournalLine& line) {
  BUKIRA_TRY(text("account", line.account));
  if (line.account_name) BUKIRA_TRY(text("account_name", *line.account_name));
  BUKIRA_TRY_ASSIGN(line.debit, check_sen_amount(line.debit));
  BUKIRA_TRY_ASSIGN(line.credit, check_sen_amount(line.credit));
  if (line.debit == 0 && line.credit == 0) return Error{kLineNoValue};
  return {};
}

// The journal's own values and its balance on its line, each line's on its own.
Result<void> check_journal(SampleJournal& journal) {
  auto head = [&]() -> Result<void> {
    BUKIRA_TRY(date("date", journal.date));
    return text("description", journal.description);
  };
  BUKIRA_TRY(placed(journal.line, head()));
  if (journal.lines.empty()) return placed(journal.line, Error{ledger::kEntryNoValue});
  double debit = 0;
  double credit = 0;
  for (auto& line : journal.lines) {
    BUKIRA_TRY(placed(line.line, check_journal_line(line)));
    debit += line.debit;
    credit += line.credit;
  }
  return placed(journal.line, ledger::refuse_unbalanced(debit, credit));
}

// A line keeps the precision of its price and quantity; an amount the file
// writes is what they make, to the sen.
Result<void> check_item(SampleItem& item) {
  item.description = item.description.value_or("");
  BUKIRA_TRY(text("description", *item.description));
  BUKIRA_TRY_ASSIGN(item.qty, check_quantity(item.qty));
  BUKIRA_TRY_ASSIGN(item.price, check_amount(item.price.value_or(0)));
  const double made = *item.price * item.qty;
  BUKIRA_TRY_ASSIGN(item.amount, check_amount(item.amount.value_or(made)));
  if (differ_to_the_sen(*item.amount, made)) {
    return Error{"Jumlah baris (" + rupiah_text(*item.amount) + ") tidak sama dengan kuantitas × harga (" +
                 rupiah_text(made) + ")"};
  }
  return {};
}

// How the refusals of a document name it.
struct DocumentWords {
  const char* no_value;  // a total of 0
  const char* total;     // "Total faktur"
};
constexpr DocumentWords kInvoiceWords{ledger::kInvoiceNoValue, "Total faktur"};
constexpr DocumentWords kBillWords{ledger::kBillNoValue, "Total tagihan"};

// The document's own values and its total on its line, each item's on its
// own. The total is the items' sum rounded to the sen, as a typed document's
// is; one the file writes must be that sum, and some value.
Result<void> check_document(SampleDocument& document, const DocumentWords& words) {
  auto head = [&]() -> Result<void> {
    BUKIRA_TRY(date("date", document.date));
    BUKIRA_TRY(date("due_date", document.due_date));
    return text("status", document.status);
  };
  BUKIRA_TRY(placed(document.line, head()));
  double sum = 0;
  for (auto& item : document.items) {
    BUKIRA_TRY(placed(item.line, check_item(item)));
    sum += *item.amount;
  }
  auto total = [&]() -> Result<void> {
    BUKIRA_TRY_ASSIGN(const double lines, check_amount(sum));
    const double sen = round_to_sen(lines);
    BUKIRA_TRY_ASSIGN(const double total, check_sen_amount(document.total.value_or(sen)));
    document.total = round_to_sen(total);
    BUKIRA_TRY(check_has_value(*document.total, words.no_value));
    if (*document.total != sen) {
      return Error{std::string(words.total) + " (" + rupiah_text(*document.total) +
                   ") tidak sama dengan jumlah barisnya (" + rupiah_text(sen) + ")"};
    }
    return {};
  };
  return placed(document.line, total());
}

Result<void> check_bank_line(SampleBankTx& line) {
  BUKIRA_TRY(date("date", line.date));
  BUKIRA_TRY(text("description", line.description));
  // Written as a size; its type gives the direction. Money that moved, in
  // whole sen.
  BUKIRA_TRY_ASSIGN(line.amount, check_sen_amount(line.amount));
  BUKIRA_TRY(check_has_value(line.amount, kBankLineNoValue));
  return {};
}

}  // namespace

Result<void> check_sample_values(SampleData& data) {
  for (const auto& contact : data.contacts) BUKIRA_TRY(placed(contact.line, check_contact(contact)));
  for (auto& product : data.products) BUKIRA_TRY(placed(product.line, check_product(product)));
  for (auto& journal : data.journals) BUKIRA_TRY(check_journal(journal));
  for (auto& invoice : data.invoices) BUKIRA_TRY(check_document(invoice, kInvoiceWords));
  for (auto& bill : data.bills) BUKIRA_TRY(check_document(bill, kBillWords));
  for (auto& line : data.bank_transactions) BUKIRA_TRY(placed(line.line, check_bank_line(line)));
  return {};
}

}  // namespace bukira::commands::sample
