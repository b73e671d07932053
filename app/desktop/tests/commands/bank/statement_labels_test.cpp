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
      // A balance whatever else its label says.
      {"SALDO", balance},
      {"Saldo Rata-rata", balance},
      {"Balance", balance},
      {"Total", total},
      {"Total Kredit", total},
      {"TOTAL MUTASI DEBET", total},
      {"Jumlah Debet", total},
      {"Mutasi Kredit", total},
      {"Mutasi Debet 2 transaksi", total},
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

}  // namespace
}  // namespace bukira::bank_statement
