#pragma once
// What sales invoices and purchase bills share: the payment and detail
// records, their list and detail reads, and the one payment flow both kinds
// of document are settled by.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "db/db_state.h"
#include "reply/list_reply.h"
#include "reply/record.h"

namespace bukira::commands {

// Refuses an organisation id that names no organisation with the foreign
// key's own text, before anything is looked up in its name.
Result<void> require_organization(db::Connection& conn, const std::string& organization_id);

// The texts, tables and accounts that tell an invoice payment from a bill
// payment. Table and column names are this program's own.
struct PaymentBook {
  const char* document_table;   // "invoices"
  const char* number_column;    // "invoice_number"
  const char* payment_table;    // "invoice_payments"
  const char* document_column;  // "invoice_id"
  const char* not_found;
  const char* voided;
  const char* already_paid;
  const char* partial_description;  // followed by "{number} (Rp {amount})"
  const char* debit_code;
  const char* debit_missing;
  const char* debit_line;  // followed by the number
  const char* credit_code;
  const char* credit_missing;
  const char* credit_line;  // followed by the number
  bool money_on_debit;      // the cash side: the debit (money in) or the credit (money out)
};

// An invoice payment: cash in, receivables down. A bill payment: payables
// down, cash out.
inline constexpr PaymentBook kInvoicePayments{
    "invoices",
    "invoice_number",
    "invoice_payments",
    "invoice_id",
    "Faktur tidak ditemukan",
    "Faktur sudah dibatalkan, tidak bisa dibayar.",
    "Faktur sudah lunas, tidak bisa dibayar ulang.",
    "Terima sebagian ",
    chart::kCash,
    "Akun Kas tidak ditemukan",
    "Kas masuk ",
    chart::kReceivables,
    "Akun Piutang tidak ditemukan",
    "Pelunasan piutang ",
    true,
};
inline constexpr PaymentBook kBillPayments{
    "bills",
    "bill_number",
    "bill_payments",
    "bill_id",
    "Tagihan tidak ditemukan",
    "Tagihan sudah dibatalkan, tidak bisa dibayar.",
    "Tagihan sudah lunas, tidak bisa dibayar ulang.",
    "Bayar sebagian ",
    chart::kTradePayables,
    "Akun Utang tidak ditemukan",
    "Bayar utang ",
    chart::kCash,
    "Akun Kas tidak ditemukan",
    "Kas keluar ",
    false,
};

// The description of the entry of a payment that settles its document,
// followed by the number.
inline constexpr const char* kSettlementDescription = "Pelunasan ";

struct PaymentRequest {
  std::string document_id;
  EnteredAmount amount;
  std::string date;
  std::string organization_id;  // of the entry and the payment row
};

// A payment as the payment forms send it: each command reads it under its
// own record name, with the document's id under its own key.
template <command::FixedString Name, command::FixedString DocumentKey>
struct PaymentInput : PaymentRequest {
  static constexpr std::string_view record_name = Name.view();
  static constexpr auto fields() {
    using R = PaymentInput;
    using command::field;
    return std::tuple{field(DocumentKey.view(), &R::document_id), field("amount", &R::amount), field("date", &R::date),
                      field("organization_id", &R::organization_id)};
  }
};

// One document with its payments, oldest first, and what is paid and what
// remains of it; the document stands under its own key.
template <class Document, class Payment, command::FixedString DocumentKey>
struct DocumentDetail {
  Document document;
  std::vector<Payment> payments;
  double total_paid = 0;
  double remaining = 0;

  static constexpr auto fields() {
    using R = DocumentDetail;
    using command::field;
    return std::tuple{field(DocumentKey.view(), &R::document), field("payments", &R::payments),
                      field("total_paid", &R::total_paid), field("remaining", &R::remaining)};
  }
};

// One payment as the payment flow writes it, once it has been checked.
struct DocumentPayment {
  std::string organization_id;  // of the document, its entry and the payment row
  std::string document_id;
  std::string number;  // the document's
  double total = 0;    // the document's
  double paid = 0;     // by its payments that count, before this one
  double amount = 0;
  std::string date;
  // The account the money moves through; the book's cash account when none.
  std::optional<std::string> money_account_id;
  // Fixed ids, for the demo business (its removal deletes by them): the
  // payment row's, and its entry's, whose lines then take the entry's id
  // followed by "-line-" and their position from 0. Fresh ids when none.
  std::optional<std::string> id;
  std::optional<std::string> entry_id;
  // A run that writes many rows stamps them all with its one time.
  std::optional<std::string> created_at;
};

// Writes a checked payment inside the caller's transaction: its entry
// ("Pelunasan {number}" when it settles the document, else the book's partial
// description with the amount; source "payment", the document its source),
// the document's new status, and the payment row naming the entry. Replies
// the new status, "paid" or "partial". The checks are the caller's: the
// payment flow below is the one command that takes a payment from outside.
Result<std::string> write_document_payment(db::Db& db, const PaymentBook& book, const DocumentPayment& payment);

// Records one payment of a document and replies its new status: "partial"
// while a sen or more stays unpaid, else "paid" (ledger::settles). Refuses an
// amount of 0 or less (ledger::kPaymentNoValue) or that check_sen_amount
// refuses (finer than a sen, or at the money ceiling), a date that does not
// read or lies in a closed period, a document unknown in the request's
// organisation, voided or already paid, and an amount above what is left, to
// the sen (exceeds_to_the_sen); only payments that still count are summed.
// The checks and the writes (entry, status, payment row) run in one
// transaction.
Result<std::string> record_document_payment(db::DbState& state, const PaymentBook& book,
                                            const PaymentRequest& request);

// Total paid and remaining as a document's detail shows them: the sum of its
// payment rows that count and what they leave of its total, both to the sen.
// A "paid" document without any (created paid: its own entry paid it whole)
// is paid in full; a "voided" one and one paid beyond its total (`overpaid`,
// as ledger::overpaid_sql reckons it, above 0; the excess is its own figure)
// owe nothing.
std::pair<double, double> paid_and_remaining(const std::string& status, double total, double paid_rows,
                                             double overpaid);

// A document's detail: the one row of `document_query` (?1 the id) read by
// `read_document`, else `not_found`; then every row of `payments_query` (the
// payments that count) read by `read_payment`, and the totals by
// paid_and_remaining with the document's overpaid_amount.
template <class Detail, class ReadDocument, class ReadPayment>
Result<Detail> read_document_detail(db::Connection& conn, const std::string& id, const std::string& document_query,
                                    ReadDocument&& read_document, const char* not_found, const std::string& payments_query,
                                    ReadPayment&& read_payment) {
  Detail detail;
  {
    auto stmt = conn.query(document_query, id);
    if (!stmt || !stmt->first_row()) return Error{not_found};
    auto document = read_document(*stmt);
    if (!document) return Error{not_found};
    detail.document = std::move(document).value();
  }
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(payments_query, id));
  double paid = 0;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto payment, read_payment(row));
    paid += payment.amount;
    detail.payments.push_back(std::move(payment));
    return {};
  }));
  std::tie(detail.total_paid, detail.remaining) = paid_and_remaining(
      detail.document.status, detail.document.total_amount, paid, detail.document.overpaid_amount);
  return detail;
}

// An organisation's documents of one kind (its id ?1 in both queries),
// written as the JSON text of a list of Document while the rows of
// `list_query` are read, each row's columns in the order of Document's
// fields; `count_query` sizes the reply. The first row that cannot be read
// fails the list.
template <class Document>
Result<command::JsonText> list_documents(db::Connection& conn, const std::string& organization_id,
                                         const char* count_query, const std::string& list_query) {
  BUKIRA_TRY_ASSIGN(int64_t count, conn.query_int(count_query, organization_id));
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(list_query, organization_id));
  command::ListReply<Document> reply(count, 512);
  Document document;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY(command::read_row(row, document));
    reply.add(document);
    return {};
  }));
  return std::move(reply).finish();
}

}  // namespace bukira::commands
