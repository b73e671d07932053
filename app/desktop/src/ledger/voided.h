#pragma once
// What a voided journal entry means for the rows that name it. An invoice or
// a bill whose own entry is voided is voided itself: it owes nothing, and a
// payment of it that still counts (taken on another installation before the
// void reached it) is money the contact is owed back, as an overpayment is.
// A payment whose entry is voided no longer counts. The entry's state is the
// one record of both: a void made here and one pulled from another
// installation take the document or the payment out alike, and no second
// mark can disagree with it.

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/settlement.h"

namespace bukira::ledger {

// The source type an entry takes when it is voided.
inline constexpr std::string_view kVoidedSource = "voided";

// An SQL condition that holds when the entry named by the `journal_entry_id`
// of the row under `alias` (a document or a payment) is voided.
inline std::string entry_voided_sql(std::string_view alias) {
  return "EXISTS (SELECT 1 FROM journal_entries voided_entry WHERE voided_entry.id = " + std::string(alias) +
         ".journal_entry_id AND voided_entry.source_type = 'voided')";
}

// A document's status as it is shown: "voided" when its entry is voided,
// else its stored status ("unpaid", "partial", "paid"), of the row under `alias`.
inline std::string shown_status_sql(std::string_view alias) {
  return "CASE WHEN " + entry_voided_sql(alias) + " THEN 'voided' ELSE " + std::string(alias) + ".status END";
}

// An SQL expression for what the payments of the document row under `alias`
// are held against: its total_amount, or nothing once it is voided.
inline std::string owed_total_sql(std::string_view alias) {
  return "(CASE WHEN " + entry_voided_sql(alias) + " THEN 0 ELSE " + std::string(alias) + ".total_amount END)";
}

// The status that the payments still counting give a document: "unpaid"
// with none, "paid" once they settle it, else "partial".
inline const char* status_of_payments(double total, int64_t payments, double paid) {
  if (payments == 0) return "unpaid";
  return settles(total, paid) ? "paid" : "partial";
}

}  // namespace bukira::ledger
