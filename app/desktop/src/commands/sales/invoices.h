#pragma once
// Sales invoices: creation with their posting, stock decrease and cost of
// goods; reading; and the payments received on them.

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

using CreateInvoiceLineInput = DocumentLineInput<"CreateInvoiceLineInput">;

struct CreateInvoiceInput {
  std::string organization_id;
  std::string contact_id;
  std::string date;
  std::string due_date;
  std::optional<std::string> notes;
  std::vector<CreateInvoiceLineInput> lines;

  static constexpr std::string_view record_name = "CreateInvoiceInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateInvoiceInput::organization_id),
                      field("contact_id", &CreateInvoiceInput::contact_id),
                      field("date", &CreateInvoiceInput::date),
                      field("due_date", &CreateInvoiceInput::due_date),
                      field("notes", &CreateInvoiceInput::notes),
                      field("lines", &CreateInvoiceInput::lines)};
  }
};

// A stored line, with the product's name where the product could be read.
using InvoiceLine = DocumentLine;

struct Invoice {
  std::string id;
  std::string organization_id;
  std::string invoice_number;
  std::string contact_id;
  std::optional<std::string> contact_name;
  std::string date;
  std::string due_date;
  std::string status;  // "unpaid", "partial", "paid"; read back "voided" once its entry is voided
  double total_amount = 0;
  std::optional<std::string> notes;
  std::vector<InvoiceLine> lines;
  std::string created_at;
  // The entry the invoice posted; none for one received without it.
  std::optional<std::string> journal_entry_id;
  // What its payments put beyond its total (ledger::overpaid_sql); 0 mostly.
  double overpaid_amount = 0;

  static constexpr auto fields() {
    return std::tuple{field("id", &Invoice::id),
                      field("organization_id", &Invoice::organization_id),
                      field("invoice_number", &Invoice::invoice_number),
                      field("contact_id", &Invoice::contact_id),
                      field("contact_name", &Invoice::contact_name),
                      field("date", &Invoice::date),
                      field("due_date", &Invoice::due_date),
                      field("status", &Invoice::status),
                      field("total_amount", &Invoice::total_amount),
                      field("notes", &Invoice::notes),
                      field("lines", &Invoice::lines),
                      field("created_at", &Invoice::created_at),
                      field("journal_entry_id", &Invoice::journal_entry_id),
                      field("overpaid_amount", &Invoice::overpaid_amount)};
  }
};

struct InvoicePayment {
  std::string id;
  std::string invoice_id;
  double amount = 0;
  std::string date;
  std::string created_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &InvoicePayment::id), field("invoice_id", &InvoicePayment::invoice_id),
                      field("amount", &InvoicePayment::amount), field("date", &InvoicePayment::date),
                      field("created_at", &InvoicePayment::created_at)};
  }
};

using InvoiceDetail = DocumentDetail<Invoice, InvoicePayment, "invoice">;
using RecordPaymentInput = PaymentInput<"RecordPaymentInput", "invoice_id">;

// Stores an "unpaid" invoice numbered "INV-" in one transaction: its entry
// (receivables against revenue for the total and, when the product lines'
// cost at average cost is a sen or more, cost of goods against inventory), its
// lines, the stock decrease of every line naming a product, and an audit row.
// Refuses a date that does not read and a date in a closed period.
Result<Invoice> create_invoice(db::DbState& db, CreateInvoiceInput input);

// The organisation's invoices with their customers' names, newest created
// first, without lines: a list of Invoice written as JSON text.
Result<command::JsonText> list_invoices(db::DbState& db, std::string organization_id);

// One invoice (without lines) with its payments that count, oldest first. A
// "paid" invoice has nothing remaining even when its payment rows fall
// short; a voided one has nothing remaining.
Result<InvoiceDetail> get_invoice_detail(db::DbState& db, std::string invoice_id);

// Records money received: refuses an amount of 0 or less, a voided or paid
// invoice and an amount above what remains to the sen; posts cash
// against receivables; replies the new status, "partial" or "paid". Writes
// all or nothing.
Result<std::string> record_invoice_payment(db::DbState& db, RecordPaymentInput input);

}  // namespace bukira::commands
