/*
 * Tables of literal statement fields, each paired with the answer expected for it, pin down how
 * the label functions sort a bank's wording. They cover what separates a balance or total from a
 * movement, what a total adds up, which number after a label is its figure, and how pending and
 * failed transactions are told from finished ones. Each test loops over its own table and streams
 * the field into the failure message. No state is shared, so the tests can run in any order.
 */
#include "commands/bank/statement_labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace bukira::bank_statement {
namespace {

TEST(SummaryLabel, NamesTheLinesThatAreNoMovement) {
  // The reasons are compared word for word. The reading tests expect the same words behind a line
  // number, as in "2: saldo awal, bukan mutasi", so a change of wording has to be made in both.
  constexpr std::string_view opening = "saldo awal, bukan mutasi", closing = "saldo akhir, bukan mutasi",
                             balance = "saldo, bukan mutasi", total = "jumlah total, bukan mutasi";
  struct Case {
    const char* field;
    // An empty optional means the field is no summary label and its line may still be a movement.
    std::optional<std::string_view> reason;
  };
  // Near misses matter as much as hits: "B/F" is a label, "BFI FINANCE" is not; "Total" alone is a
  // total, "Jumlah" alone is not.
  const std::vector<Case> cases = {
      {"Saldo Awal", opening},
      {"SALDO AWAL : 5.000.000", opening},
      {"Saldo sebelumnya", opening},
      {"Saldo Pembukaan", opening},
      {"Opening Balance", opening},
      {"Previous Balance", opening},
      {"Beginning Balance", opening},
      {"Balance B/F", opening},
      {"B/F", opening},
      {"Balance brought forward", opening},
      {"Brought Forward", opening},
      {"Saldo Akhir Bulan Ini", closing},
      {"Saldo Penutupan", closing},
      {"Closing Balance", closing},
      {"Ending Balance", closing},
      {"Balance C/F", closing},
      {"C/F", closing},
      {"Carried forward", closing},
      {"Saldo per 31 Januari 2024", balance},
      // A balance of no stated place.
      {"SALDO", balance},
      {"Saldo Rata-rata", balance},
      {"Balance", balance},
      {"Total", total},
      {"Total Kredit", total},
      {"TOTAL MUTASI DEBET", total},
      {"Jumlah Debet", total},
      {"Mutasi Kredit", total},
      {"Mutasi Debet 2 transaksi", total},
      {"Jumlah Mutasi Debet", total},
      {"Total Penarikan", total},
      {"Grand Total", total},
      {"Subtotal", total},
      {"Sub Total Halaman", total},
      {"Total Withdrawals", total},
      {"Jumlah Transaksi", total},
      // Labels that go on with other words describe a movement: an e-wallet
      // paying out its balance, or crediting a sale to it.
      {"Saldo ditarik ke rekening", std::nullopt},
      {"Saldo Penjual dari pesanan 2401150001", std::nullopt},
      {"Balance Top Up", std::nullopt},
      // Movements whose words begin alike, or hold a balance's words further on.
      {"TOTAL BELANJA TOKO", std::nullopt},
      {"MUTASI ANTAR REKENING", std::nullopt},
      {"Jumlah", std::nullopt},
      {"SETORAN SALDO AWAL KAS", std::nullopt},
      {"BIAYA CEK SALDO", std::nullopt},
      {"TRF B/F SUPPLIER", std::nullopt},
      {"BFI FINANCE", std::nullopt},
      {"15/01/2024", std::nullopt},
      {"", std::nullopt},
  };
  // The quotes make the empty field visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(summary_label(c.field), c.reason) << '"' << c.field << '"';
}

// What a total adds up decides what it is checked against.
TEST(LineLabel, NamesWhatATotalAddsUp) {
  struct Case {
    const char* field;
    TotalOf of;
  };
  // A label naming both directions, "Total Debet Kredit", stays unknown, and so does "Total
  // Pembayaran", since a payment can go either way. Subtotals count as page totals, kept apart
  // from whole-file sums.
  const std::vector<Case> cases = {
      {"Total Kredit", TotalOf::money_in},      {"Mutasi Kredit", TotalOf::money_in},
      {"Total Setoran", TotalOf::money_in},     {"Total Deposits", TotalOf::money_in},
      {"Jumlah Mutasi Debet", TotalOf::money_out}, {"Total Penarikan", TotalOf::money_out},
      {"Total Withdrawals", TotalOf::money_out}, {"Jumlah Transaksi", TotalOf::count},
      {"Total Transactions", TotalOf::count},    {"Grand Total", TotalOf::unknown},
      {"Total", TotalOf::unknown},               {"Total Debet Kredit", TotalOf::unknown},
      {"Subtotal", TotalOf::page},               {"Total Halaman", TotalOf::page},
      {"Total Pemasukan", TotalOf::money_in},    {"Total Pengeluaran", TotalOf::money_out},
      {"Total Pembayaran", TotalOf::unknown},    {"Total Penghasilan", TotalOf::money_in},
  };
  for (const auto& c : cases) {
    const auto label = line_label(c.field);
    // ASSERT leaves the test here, because the next lines dereference the label and an empty one
    // has no kind or total to read.
    ASSERT_TRUE(label) << c.field;
    EXPECT_EQ(label->kind, LabelKind::total) << c.field;
    EXPECT_EQ(label->total, c.of) << c.field;
  }
}

// A label and its figure in one field: the figure was left unused, and the
// first unsigned movement could not be signed.
TEST(FigureAfterLabel, ReadsTheFigureInTheLabelsField) {
  // The notation has to be passed in: a field such as 1.000 is a thousand in Indonesian notation
  // and one in English.
  constexpr auto id = NumberNotation::indonesian, en = NumberNotation::english;
  struct Case {
    const char* field;
    NumberNotation notation;
    std::optional<double> figure;
  };
  // A number behind a label is not always its figure: the 31 and 2024 of a date and the 2 of "2
  // transaksi" must give nothing.
  const std::vector<Case> cases = {
      {"Saldo Awal : 5.000.000", id, 5000000},
      {"Saldo Awal: Rp 5.000.000,50", id, 5000000.5},
      {"Mutasi Kredit = 1,500,000.00", en, 1500000},
      {"Saldo Akhir -250.000", id, -250000},
      {"Saldo Rata-rata : 1.000", id, 1000},
      {"Saldo Awal", id, std::nullopt},
      {"Saldo Awal :", id, std::nullopt},
      {"Saldo per 31 Januari 2024", id, std::nullopt},
      {"Mutasi Debet 2 transaksi", id, std::nullopt},
  };
  // Exact comparison of doubles works because whole numbers of this size and the half in 5000000.5
  // have exact binary forms.
  for (const auto& c : cases) EXPECT_EQ(figure_after_label(c.field, c.notation), c.figure) << c.field;
}

TEST(PendingDate, ADateFieldMaySayTheLineIsPending) {
  for (const char* pending : {"PEND", "Pending", "'PEND", "Tertunda", "Diproses"}) EXPECT_TRUE(pending_date(pending)) << pending;
  // Here the whole field must be the pending word, so "PEND 02/01" is refused, whereas
  // marked_pending below accepts the word beside others.
  for (const char* dated : {"02/01", "Pendapatan", "", "PEND 02/01"}) EXPECT_FALSE(pending_date(dated)) << dated;
  // A description marked so by its first or last word.
  for (const char* marked : {"PEND Tarik ATM", "Transfer keluar - pending", "Tertunda: QRIS 0012"}) {
    EXPECT_TRUE(marked_pending(marked)) << marked;
  }
  for (const char* plain : {"Pendapatan bunga", "Biaya proses kartu kredit", "Tarik ATM", ""}) {
    EXPECT_FALSE(marked_pending(plain)) << plain;
  }
}

TEST(LineStatus, OnlyATransactionThatWentThroughMovedMoney) {
  // An empty status counts as done, so a blank cell does not drop its line.
  for (const char* done : {"Berhasil", "SUKSES", "Success", "Completed", "Selesai", "Settled", ""}) {
    EXPECT_EQ(line_status(done), LineStatus::done) << done;
  }
  for (const char* not_done : {"Gagal", "Dibatalkan", "Failed", "Cancelled", "Refunded", "Dikembalikan", "Expired"}) {
    EXPECT_EQ(line_status(not_done), LineStatus::not_done) << not_done;
  }
  // Not booked yet: the balances beside it tell whether it moved.
  for (const char* pending : {"Pending", "PEND", "Menunggu Pembayaran", "Dalam Proses", "Diproses", "Tertunda"}) {
    EXPECT_EQ(line_status(pending), LineStatus::pending) << pending;
  }
  // Unrecognised words get their own value rather than passing for done or failed.
  for (const char* unknown : {"Ditinjau ulang", "X", "?"}) EXPECT_EQ(line_status(unknown), LineStatus::unknown) << unknown;
}

}  // namespace
}  // namespace bukira::bank_statement
