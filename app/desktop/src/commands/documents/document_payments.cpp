/*
 * Takes one payment of an invoice or a bill from the request to its stored rows.
 * record_document_payment checks the request, opens the transaction, reads the document and the
 * sum of its counting payments, and hands the figures to write_document_payment, which posts the
 * entry, sets the status and adds the payment row without checking or committing. A PaymentBook
 * supplies the tables, accounts and texts, so both kinds run through the same steps. The sum comes
 * from counting_payments, which leaves out payments with a voided entry, so voiding one makes its
 * amount payable again.
 */
#include "commands/documents/document_payments.h"

#include "commands/documents/document_voids.h"
#include "core/date.h"
#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/chart.h"
#include "ledger/line_check.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"
#include "ledger/settlement.h"
#include "ledger/voided.h"

namespace bukira::commands {

Result<void> require_organization(db::Connection& conn, const std::string& organization_id) {
  // COUNT gives a row for an unknown id too, so 0 means no such organisation, while a query that
  // fails returns its own error.
  BUKIRA_TRY_ASSIGN(auto count, conn.query_int("SELECT COUNT(*) FROM organizations WHERE id = ?1", organization_id));
  if (count == 0) return Error{"FOREIGN KEY constraint failed"};
  return {};
}

std::pair<double, double> paid_and_remaining(const std::string& status, double total, double paid_rows,
                                             double overpaid) {
  // Such a document has no rows to add up: without this case, one of 500.000 created paid would
  // show 0 paid and 500.000 remaining.
  if (status == "paid" && paid_rows == 0) return {total, 0.0};
  const double paid = round_to_sen(paid_rows);
  if (status == "voided" || overpaid > 0) return {paid, 0.0};
  // Rounded once, from the unrounded sum: a total of 100.000 with rows of 33.333,33 leaves
  // 66.666,67.
  return {paid, round_to_sen(total - paid_rows)};
}

Result<std::string> write_document_payment(db::Db& db, const PaymentBook& book, const DocumentPayment& payment) {
  auto& conn = db.conn();
  const std::string& org = payment.organization_id;
  const std::string& number = payment.number;
  // The earlier payments and this one are judged together: of a total of 100 with 60 paid, 40 more
  // settles it and 30 more leaves it partial. The one flag picks both the status and the entry's
  // description, so the two agree.
  const bool settled = ledger::settles(payment.total, payment.paid + payment.amount);
  const std::string new_status = settled ? "paid" : "partial";

  // The money side is the cash account unless the payment names its own.
  auto side = [&](const char* code, const char* missing, bool money) -> Result<std::string> {
    // The two calls below pass money_on_debit and its opposite, so a named account replaces just
    // the cash side (the debit for an invoice, the credit for a bill). The receivables or payables
    // side is still looked up by its code.
    if (money && payment.money_account_id) return *payment.money_account_id;
    BUKIRA_TRY_ASSIGN(auto account, db::require_account(conn, org, code, missing));
    return std::move(account.id);
  };
  BUKIRA_TRY_ASSIGN(auto debit_account, side(book.debit_code, book.debit_missing, book.money_on_debit));
  BUKIRA_TRY_ASSIGN(auto credit_account, side(book.credit_code, book.credit_missing, !book.money_on_debit));

  // Both lines carry the same amount, one as debit and one as credit, so the entry balances.
  ledger::NewEntry entry{org,
                         payment.date,
                         settled ? kSettlementDescription + number
                                 : book.partial_description + number + " (Rp " + whole_rupiah(payment.amount) + ")",
                         "payment",
                         payment.document_id,
                         {{std::move(debit_account), payment.amount, 0, book.debit_line + number},
                          {std::move(credit_account), 0, payment.amount, book.credit_line + number}},
                         payment.entry_id,
                         payment.created_at};
  if (payment.entry_id) {
    // An entry id of "x" gives "x-line-0" to the debit and "x-line-1" to the credit, so the order
    // of the lines above is part of the fixed ids.
    for (size_t i = 0; i < entry.lines.size(); ++i) entry.lines[i].id = *payment.entry_id + "-line-" + std::to_string(i);
  }

  // Posted first, since the payment row needs the entry's id, and the status and the row take its
  // time stamp.
  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
  BUKIRA_TRY(conn.execute(std::string("UPDATE ") + book.document_table +
                              " SET status = ?1, updated_at = ?2 WHERE id = ?3",
                          new_status, posted.created_at, payment.document_id));
  // take_with_void finds the payment again through journal_entry_id when its entry is voided;
  // without that link the document's status would not follow.
  BUKIRA_TRY(conn.execute(std::string("INSERT INTO ") + book.payment_table + " (id, " + book.document_column +
                              ", organization_id, amount, date, journal_entry_id, notes, created_at) VALUES (?1, ?2, "
                              "?3, ?4, ?5, ?6, NULL, ?7)",
                          payment.id ? *payment.id : new_uuid(), payment.document_id, org, payment.amount,
                          payment.date, posted.id, posted.created_at));
  return new_status;
}

Result<std::string> record_document_payment(db::DbState& state, const PaymentBook& book,
                                            const PaymentRequest& request) {
  // The date and the amount can be judged without the database, so a bad one is refused before the
  // lock is taken.
  BUKIRA_TRY(check_date(request.date));
  if (request.amount <= 0) return Error{ledger::kPaymentNoValue};
  BUKIRA_TRY_ASSIGN(const double amount, check_sen_amount(request.amount));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // Every check runs inside the transaction: another window paying the same
  // document waits here and then sees its payment.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY(ledger::refuse_closed_date(conn, request.organization_id, request.date));

  // Filled inside the block below, whose end closes the SELECT before anything is written.
  double total = 0;
  std::string number;
  std::string status;
  bool voided = false;
  {
    // Another organisation's document is as unknown as a missing one.
    auto stmt = conn.query(std::string("SELECT d.total_amount, d.") + book.number_column + ", d.status, " +
                               ledger::entry_voided_sql("d") + " FROM " + book.document_table +
                               " d WHERE d.id = ?1 AND d.organization_id = ?2",
                           request.document_id, request.organization_id);
    if (!stmt || !stmt->first_row()) return Error{book.not_found};
    auto read_total = stmt->real(0);
    auto read_number = stmt->text(1);
    auto read_status = stmt->text(2);
    auto read_voided = stmt->integer(3);
    if (!read_total || !read_number || !read_status || !read_voided) return Error{book.not_found};
    total = *read_total;
    number = std::move(read_number).value();
    status = std::move(read_status).value();
    voided = *read_voided != 0;
  }
  // Asked before the status, because voiding a document's own entry leaves its status as it was:
  // one created paid and then voided still reads "paid", and must be refused as voided.
  if (voided) return Error{book.voided};
  if (status == "paid") return Error{book.already_paid};

  // Earlier payments that cannot be summed fail the payment: counting them
  // as none would let an overpayment through.
  BUKIRA_TRY_ASSIGN(const auto counting,
                    counting_payments(conn, book.payment_table, book.document_column, request.document_id));
  const double paid = counting.paid;
  const double remaining = round_to_sen(total - paid);
  // With a total of 100.000 and 70.000 paid, 30.000 passes and 30.001 is refused, the message
  // naming both amounts.
  if (exceeds_to_the_sen(amount, remaining)) {
    return Error{"Jumlah bayar (" + rupiah_text(amount) + ") melebihi sisa tagihan (" + rupiah_text(remaining) + ")."};
  }
  BUKIRA_TRY(require_organization(conn, request.organization_id));
  // The account, the ids and the time stay unset, so the payment goes through the book's cash
  // account with fresh ids.
  BUKIRA_TRY_ASSIGN(auto new_status, write_document_payment(db, book,
                                                            {.organization_id = request.organization_id,
                                                             .document_id = request.document_id,
                                                             .number = std::move(number),
                                                             .total = total,
                                                             .paid = paid,
                                                             .amount = amount,
                                                             .date = request.date}));
  // A return before this point drops the transaction, which takes the entry, the status and the
  // payment row back together.
  BUKIRA_TRY(tx.commit());
  return new_status;
}

}  // namespace bukira::commands
