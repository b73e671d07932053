#pragma once
// What voiding a journal entry takes with it, whoever voids it: the journal
// here, or another installation whose voided entry a pull applies. The entry
// of a payment: the payment no longer counts, and its document's status
// follows the payments that still do. The entry of an invoice or a bill: the
// document is voided; it is shown as such, refuses payments and owes nothing.
// Both follow from the entry's own state (ledger/voided.h); of the document
// only its status is written. The entry of a month of depreciation or
// amortisation: the month is posted no longer (commands/assets/voided_months.h).
// Whatever else a void must undo belongs in take_with_void, so that both
// paths undo it. A void made here
// waits for the document's payments to be voided first; one pulled from
// another installation may find payments taken here that still count: they
// stay, a credit of the contact's (ledger::overpaid_sql), and take_with_void
// names them so that the owner is told.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands {

// A payment that still counts on a voided document.
struct StrandedPayment {
  std::string id;
  double amount = 0;
};

// A document whose state a void changed: its kind ("invoice" or "bill") and
// id, and when its own entry was voided, its payments that still count.
struct VoidedDocument {
  std::string kind;
  std::string id;
  std::vector<StrandedPayment> stranded;
};

// The payments of a document that still count (their entry is not voided),
// and what they add up to. `payment_table` and `document_column` are this
// program's own names ("invoice_payments", "invoice_id").
struct CountingPayments {
  int64_t count = 0;
  double paid = 0;
};
Result<CountingPayments> counting_payments(db::Connection& conn, const char* payment_table, const char* document_column,
                                           const std::string& document_id);

// Refuses the void of an invoice's or a bill's own entry while payments of
// that document still count: "Faktur {number} masih memiliki pembayaran.
// Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu batalkan
// jurnal faktur ini." ("Tagihan ... tagihan ini." for a bill). Any other
// entry passes.
Result<void> refuse_void_of_paid_document(db::Connection& conn, const std::string& entry_id);

// The payments of the document of `kind` ("invoice" or "bill") that still
// count while it is voided, oldest first; none while it is not voided.
Result<std::vector<StrandedPayment>> stranded_payments(db::Connection& conn, const std::string& kind,
                                                       const std::string& document_id);

// Applies what the void of the entry takes with it, once the entry is marked
// voided and inside the caller's transaction: a payment's document takes the
// status its counting payments give, and an asset's month is unposted, both
// stamped `timestamp`. Names the document
// the entry was its own or its payment's, if any, and for its own, the
// payments of it that still count.
Result<std::optional<VoidedDocument>> take_with_void(db::Connection& conn, const std::string& entry_id,
                                                     const std::string& timestamp);

}  // namespace bukira::commands
