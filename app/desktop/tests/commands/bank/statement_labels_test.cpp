#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace bukira::bank_statement {
namespace {

TEST(SummaryLabel, NamesTheLinesThatAreNoMovement) {
  constexpr std::string_view opening = "saldo awal, bukan mutasi", closing = "saldo akhir, bukan mutasi",
                             balance = "saldo, bukan mutasi", total = "jumlah total, bukan mutasi";
  struct Case {
    const char* field;
    std::optional<std::string_view> reason;
  };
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
  for (const auto& c : cases) EXPECT_EQ(summary_label(c.field), c.reason) << '"' << c.field << '"';
}

// What a total adds up decides what it is checked against.
TEST(LineLabel, NamesWhatATotalAddsUp) {
  struct Case {
    const char* field;
    TotalOf of;
  };
  const std::vector<Case> cases = {
      {"Total Kredit", TotalOf::money_in},      {"Mutasi Kredit", TotalOf::money_in},
      {"Total Setoran", TotalOf::money_in},     {"Total Deposits", TotalOf::money_in},
      {"Jumlah Mutasi Debet", TotalOf::money_out}, {"Total Penarikan", TotalOf::money_out},
      {"Total Withdrawals", TotalOf::money_out}, {"Jumlah Transaksi", TotalOf::count},
      {"Total Transactions", TotalOf::count},    {"Grand Total", TotalOf::unknown},
      {"Total", TotalOf::unknown},               {"Total Debet Kredit", TotalOf::unknown},
      {"Subtotal", TotalOf::page},               {"Total Halaman", TotalOf::page},
  };
  for (const auto& c : cases) {
    const auto label = line_label(c.field);
    ASSERT_TRUE(label) << c.field;
    EXPECT_EQ(label->kind, LabelKind::total) << c.field;
    EXPECT_EQ(label->total, c.of) << c.field;
  }
}

TEST(LineStatus, OnlyATransactionThatWentThroughMovedMoney) {
  for (const char* done : {"Berhasil", "SUKSES", "Success", "Completed", "Selesai", "Settled", ""}) {
    EXPECT_EQ(line_status(done), LineStatus::done) << done;
  }
  for (const char* not_done : {"Gagal", "Dibatalkan", "Failed", "Cancelled", "Refunded", "Dikembalikan", "Pending",
                               "Menunggu Pembayaran", "Dalam Proses", "Expired"}) {
    EXPECT_EQ(line_status(not_done), LineStatus::not_done) << not_done;
  }
  for (const char* unknown : {"Ditinjau ulang", "X", "?"}) EXPECT_EQ(line_status(unknown), LineStatus::unknown) << unknown;
}

}  // namespace
}  // namespace bukira::bank_statement
