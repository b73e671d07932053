#pragma once
// Purchase bills: creation posted by category (with stock at moving average
// cost for inventory), reading, payments, and the price a new purchase of a
// product is proposed at.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/documents/document_payments.h"
#include "commands/documents/new_document.h"
#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

// Read with the keys of an invoice line.
using CreateBillLineInput = DocumentLineInput<"CreateBillLineInput">;

struct CreateBillInput {
  std::string organization_id;
  std::string contact_id;
  std::string date;
  std::string due_date;
  std::optional<std::string> notes;
  std::optional<std::string> category;
  std::optional<bool> is_paid;
  std::vector<CreateBillLineInput> lines;

  static constexpr std::string_view record_name = "CreateBillInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateBillInput::organization_id),
                      field("contact_id", &CreateBillInput::contact_id),
                      field("date", &CreateBillInput::date),
                      field("due_date", &CreateBillInput::due_date),
                      field("notes", &CreateBillInput::notes),
                      field("category", &CreateBillInput::category),
                      field("is_paid", &CreateBillInput::is_paid),
                      field("lines", &CreateBillInput::lines)};
  }
};

struct Bill {
  std::string id;
  std::string organization_id;
  std::string bill_number;
  std::string contact_id;
  std::optional<std::string> contact_name;
  std::string date;
  std::string due_date;
  std::string status;  // "unpaid", "partial", "paid"; read back "voided" once its entry is voided
  double total_amount = 0;
  std::optional<std::string> category;
  std::optional<std::string> notes;
  std::string created_at;
  // The entry the bill posted; none for one received without it.
  std::optional<std::string> journal_entry_id;
  // What its payments put beyond its total (ledger::overpaid_sql); 0 mostly.
  double overpaid_amount = 0;

  static constexpr auto fields() {
    return std::tuple{field("id", &Bill::id),
                      field("organization_id", &Bill::organization_id),
                      field("bill_number", &Bill::bill_number),
                      field("contact_id", &Bill::contact_id),
                      field("contact_name", &Bill::contact_name),
                      field("date", &Bill::date),
                      field("due_date", &Bill::due_date),
                      field("status", &Bill::status),
                      field("total_amount", &Bill::total_amount),
                      field("category", &Bill::category),
                      field("notes", &Bill::notes),
                      field("created_at", &Bill::created_at),
                      field("journal_entry_id", &Bill::journal_entry_id),
                      field("overpaid_amount", &Bill::overpaid_amount)};
  }
};

struct BillPayment {
  std::string id;
  std::string bill_id;
  double amount = 0;
  std::string date;
  std::optional<std::string> notes;
  std::string created_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &BillPayment::id),         field("bill_id", &BillPayment::bill_id),
                      field("amount", &BillPayment::amount), field("date", &BillPayment::date),
                      field("notes", &BillPayment::notes),   field("created_at", &BillPayment::created_at)};
  }
};

using BillDetail = DocumentDetail<Bill, BillPayment, "bill">;
using RecordBillPaymentInput = PaymentInput<"RecordBillPaymentInput", "bill_id">;

// Stores a bill numbered "BILL-" in one transaction: its entry debits the
// account of its category (inventory 1-4000, rent_asset 1-6000, fixed_asset
// 1-7000, anything else 5-2000) and credits cash when paid, payables when
// not; an "inventory" bill raises each named product's stock at moving
// average cost. Refuses a date that does not read and a date in a closed period.
Result<Bill> create_bill(db::DbState& db, CreateBillInput input);

// The organisation's bills with their suppliers' names, newest created
// first: a list of Bill written as JSON text.
Result<command::JsonText> list_bills(db::DbState& db, std::string organization_id);

// One bill with its payments that count, oldest first. A "paid" bill has
// nothing remaining even when its payment rows fall short (a bill created
// paid has none); a voided one has nothing remaining.
Result<BillDetail> get_bill_detail(db::DbState& db, std::string bill_id);

// Records money paid to the supplier, as the invoice payment does with
// payables against cash (and its refusals); replies "partial" or "paid".
// Writes all or nothing.
Result<std::string> record_bill_payment(db::DbState& db, RecordBillPaymentInput input);

// The unit price of the product's line on its newest bill (by date, then
// creation) when above 0; else the product's average cost; 0 when neither reads.
Result<double> get_last_purchase_price(db::DbState& db, std::string product_id);

}  // namespace bukira::commands
