#pragma once
// What sales invoices and purchase bills share: the payment and detail
// records, their list and detail reads, and the one payment flow both kinds
// of document are settled by.

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/result.h"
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
};

struct PaymentRequest {
  std::string document_id;
  double amount = 0;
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

// Records one payment of a document and replies its new status: "partial"
// while more than 0.01 stays unpaid, else "paid". Refuses an amount of 0 or
// less (ledger::kPaymentNoValue) or that check_sen_amount refuses (finer than
// a sen, or at the money ceiling), a date that does not read or lies in a
// closed period, a document unknown in the request's organisation, voided or
// already paid, and an amount above the remainder by more than 0.01; only
// payments that still count are summed.
// The checks and the writes (entry, status, payment row) run in one
// transaction.
Result<std::string> record_document_payment(db::DbState& state, const PaymentBook& book,
                                            const PaymentRequest& request);

// Total paid and remaining as a document's detail shows them: from the
// payment rows that count, except that a "paid" document whose rows fall
// short of its total (created paid, or received whole from elsewhere) and a
// "voided" one owe nothing.
std::pair<double, double> paid_and_remaining(const std::string& status, double total, double paid_rows);

// A document's detail: the one row of `document_query` (?1 the id) read by
// `read_document`, else `not_found`; then every row of `payments_query` (the
// payments that count) read by `read_payment`, and the totals by
// paid_and_remaining.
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
  std::tie(detail.total_paid, detail.remaining) =
      paid_and_remaining(detail.document.status, detail.document.total_amount, paid);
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
