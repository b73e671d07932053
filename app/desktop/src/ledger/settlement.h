#pragma once
// When payments settle a document (an invoice, a bill), and what they put
// beyond its total: to the sen, with nothing left over on either side.

#include <string>
#include <string_view>

#include "core/money.h"

namespace bukira::ledger {

// A document is settled once its payments leave nothing of its total, to
// the sen (exceeds_to_the_sen): a payment of 1.000.000 on 1.000.000,01
// leaves a sen owed.
inline bool settles(double total, double paid) { return !exceeds_to_the_sen(total, paid); }

// An SQL expression for the sum of the payments of the document row aliased
// `document` that still count: rows of `payment_table` naming it in
// `document_column` whose entry is not voided (ledger/voided.h).
std::string paid_sql(std::string_view payment_table, std::string_view document_column, std::string_view document);

// An SQL expression for what those payments put beyond what the document
// owes (owed_total_sql: its total_amount, nothing once voided): the excess
// once it exceeds it to the sen, else 0. A document gets there when two
// installations settle it between two synchronisations (each then holds both
// payments), or when one pays it while another voids it (every payment that
// counts is then beyond it). Every reader of an overpayment (the document
// lists and details, contacts' balances, notifications) takes it from here.
std::string overpaid_sql(std::string_view payment_table, std::string_view document_column, std::string_view document);

// An SQL expression for what the document still owes, as its contact's
// balance counts it: an open one's total less its payments that count; a
// "paid" or voided one nothing, less what its payments put beyond that
// (overpaid_sql), a credit of the contact's below zero.
std::string balance_sql(std::string_view payment_table, std::string_view document_column, std::string_view document);

}  // namespace bukira::ledger
