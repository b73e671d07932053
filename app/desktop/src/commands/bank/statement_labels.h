#pragma once
// What a statement's line says it is in words, when it is no movement the
// account booked: a balance or a total by its label, a transaction that
// failed or is still pending by its status, its date field ("PEND") or a
// mark in its description ("PEND Tarik ATM").

#include <optional>
#include <string_view>

#include "commands/bank/statement_text.h"
#include "core/values.h"

namespace bukira::bank_statement {

// What a line's label says it is, when it is no movement.
enum class LabelKind {
  opening,  // "Saldo Awal", "Balance B/F"
  closing,  // "Saldo Akhir", "Closing Balance"
  balance,  // "Saldo", "Saldo Rata-rata": a balance of no stated place
  total,    // "Total Kredit", "Jumlah Mutasi Debet", "Grand Total", "Subtotal"
};

// What a total adds up, by its words.
enum class TotalOf {
  unknown,    // "Total", "Grand Total": both directions or their sum
  money_in,   // "Total Kredit", "Total Setoran", "Total Deposits"
  money_out,  // "Jumlah Mutasi Debet", "Total Penarikan", "Total Withdrawals"
  count,      // "Jumlah Transaksi", "Total Transactions": how many
  page,       // "Subtotal": a part of the statement only
};

struct LineLabel {
  LabelKind kind;
  TotalOf total = TotalOf::unknown;
  std::string_view reason;  // what the line's skipping names
};

// A line that is no movement by the label in its first or description field,
// its whole label being a balance's or a total's words: "Saldo Awal",
// "Saldo sebelumnya", "Balance B/F", "Closing Balance", "SALDO"; "Total
// Kredit", "Jumlah Mutasi Debet", "Grand Total", "Subtotal", "Total
// Withdrawals"; a figure may follow in the same field ("Saldo Awal :
// 5.000.000"). A label that goes on with other words names a movement
// ("Saldo ditarik ke rekening", "Balance Top Up", "TOTAL BELANJA TOKO").
std::optional<LineLabel> line_label(std::string_view field);

// A label that begins as a balance's or a total's and goes on ("Total
// Transaksi Masuk Bulan Ini", "Saldo Awal Januari"): no movement only where
// its figure is what the movements make (statement_totals).
bool worded_as_summary(std::string_view field);

// The reason line_label gives, or nothing.
std::optional<std::string_view> summary_label(std::string_view field);

// The figure a label's own field writes after its words ("Saldo Awal :
// 5.000.000", "Mutasi Kredit = 1,500,000.00"), in the file's notation.
std::optional<double> figure_after_label(std::string_view field, NumberNotation notation);

inline constexpr std::string_view kOpeningBalance = "saldo awal, bukan mutasi";
inline constexpr std::string_view kClosingBalance = "saldo akhir, bukan mutasi";

// What a line's status says of it.
enum class LineStatus {
  done,      // "Berhasil", "Sukses", "Success", "Completed", "Selesai", or none written
  pending,   // "Pending", "PEND", "Diproses", "Menunggu": the bank has not booked it yet
  not_done,  // failed, cancelled or refunded to its source: it moved nothing
  unknown,   // a status the reader does not know
};

// The status a status column's field gives, in any letter case.
LineStatus line_status(std::string_view text);

// A date field that says the line is pending instead of dating it: "PEND",
// "Pending", "Tertunda", "Diproses".
bool pending_date(std::string_view field);

// A description marked pending by its first or last word ("PEND Tarik
// ATM", "Transfer keluar - pending"): a line the bank has not booked yet
// where the balances beside it show it moved nothing.
bool marked_pending(std::string_view description);

// Why a pending line is not stored: the bank books it with its date later,
// and the statement that holds it then brings it in.
inline constexpr std::string_view kPending = "tertunda, belum dibukukan bank";

}  // namespace bukira::bank_statement
