#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bukira::bank_statement {
namespace {

// The check as "closing | imported | line: file vs imported", or "none".
std::string outcome(const std::optional<StatementBalance>& balance) {
  if (!balance) return "none";
  const auto number = [](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text);
  };
  std::string text = number(balance->closing_balance) + " | " + number(balance->imported_balance);
  if (const auto& m = balance->first_mismatch) {
    text += " | " + std::to_string(m->line) + ": " + number(m->file_balance) + " vs " + number(m->imported_balance);
  }
  return text;
}

TEST(CheckBalances, EveryRowMustMakeTheBalanceTheFileStates) {
  struct Case {
    const char* name;
    std::vector<BalanceStep> steps;
    std::optional<StatedBalance> opening, closing;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"oldest first, every balance made", {{2, -15000, 985000}, {3, 500000, 1485000}, {4, -0.1, 1484999.9}}, {}, {},
       "1484999.90 | 1484999.90"},
      {"newest first, every balance made", {{2, -0.1, 1484999.9}, {3, 500000, 1485000}, {4, -15000, 985000}}, {}, {},
       "1484999.90 | 1484999.90"},
      {"a movement not read stops the balance at its line",
       {{14, 250000, 73235000.4}, {15, 250000, 73485000.4}, {16, 0, 72485000.4}, {17, 100000, 72585000.4}}, {}, {},
       "72585000.40 | 73585000.40 | 16: 72485000.40 vs 73485000.40"},
      {"a line without a balance still moves it", {{2, -15000, 985000}, {3, 500000, {}}, {4, 1000, 1486000}}, {}, {},
       "1486000.00 | 1486000.00"},
      {"an amount the balance does not follow", {{2, -15000, 985000}, {3, 500000, 1485000}, {4, 1000, 1485000}}, {}, {},
       "1485000.00 | 1486000.00 | 4: 1485000.00 vs 1486000.00"},
      {"a sen apart is apart", {{2, 100, 100}, {3, 0.01, 100.02}}, {}, {}, "100.02 | 100.01 | 3: 100.02 vs 100.01"},
      {"the opening line's balance is checked against the first movement",
       {{2, -15000, 975000}, {3, 500000, 1475000}}, StatedBalance{1, 1000000}, {},
       "1475000.00 | 1485000.00 | 2: 975000.00 vs 985000.00"},
      {"opening and closing lines alone", {{2, -15000, {}}, {3, 500000, {}}}, StatedBalance{1, 1000000},
       StatedBalance{4, 1485000}, "1485000.00 | 1485000.00"},
      {"a closing line that disagrees", {{2, -15000, {}}, {3, 500000, {}}}, StatedBalance{1, 1000000},
       StatedBalance{4, 1500000}, "1500000.00 | 1485000.00 | 4: 1500000.00 vs 1485000.00"},
      {"no balance after the opening one", {{2, -15000, {}}}, StatedBalance{1, 1000000}, {}, "none"},
      {"a closing line without an opening one", {{2, -15000, {}}}, {}, StatedBalance{3, 985000}, "none"},
      {"no balance at all", {{2, -15000, {}}, {3, 500000, {}}}, {}, {}, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(check_balances(c.steps, c.opening, c.closing)), c.outcome) << c.name;
  }
}

TEST(ReadStatement, ChecksTheRowsAgainstTheBalancesTheFileStates) {
  struct Case {
    const char* name;
    std::string file;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      // A transfer written in the other notation was skipped unseen beside
      // harmless lines, and nothing set the file's closing balance beside
      // what was imported.
      {"a movement in the other notation",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n01/05/2024;Saldo Awal;;;70.000.000,40\n"
       "02/05/2024;Penjualan tunai;;2.485.000,00;72.485.000,40\n"
       "03/05/2024;Transfer ke CV Sumber Rejeki;1,000,000.00;;71.485.000,40\n"
       "04/05/2024;Setoran;;1.000.000,00;72.485.000,40\n",
       "72485000.40 | 73485000.40 | 4: 71485000.40 vs 72485000.40"},
      {"every balance made, up to the closing line",
       "Tgl. Transaksi;Uraian Transaksi;Debet;Kredit;Saldo\n;SALDO AWAL;;;10.000.000,00\n"
       "02/04/2024;TRF MASUK;;2.500.000,00;12.500.000,00\n03/04/2024;BIAYA ADM;12.500,00;;12.487.500,00\n"
       ";SALDO AKHIR;;;12.487.500,00\n",
       "12487500.00 | 12487500.00"},
      {"the newest first",
       "Date;Description;Money In;Money Out;Balance\n12 Jun 2024;Tagihan air;;85.000;1.415.000\n"
       "10 Jun 2024;Top up;500.000;;1.500.000\n08 Jun 2024;Biaya transfer;;2.500;1.000.000\n",
       "1415000.00 | 1415000.00"},
      {"balances with the bank's marks",
       "Tanggal,Keterangan,Jumlah,Saldo\n02/01/2024,TARIK,\"600.000,00 DB\",\"100.000,00 DB\"\n"
       "03/01/2024,SETOR,\"300.000,00 CR\",\"200.000,00 CR\"\n",
       "200000.00 | 200000.00"},
      {"a line that states a balance its amount does not make",
       "Tanggal;Keterangan;Jumlah;Saldo\n02/01/2024;Setoran;1.000.000;1.000.000\n03/01/2024;Biaya;-15.000;990.000\n",
       "990000.00 | 985000.00 | 3: 990000.00 vs 985000.00"},
      {"opening and closing lines without a header",
       "01/01/2024,Saldo Awal,5.000.000\n02/01/2024,Setoran,1.000.000\n31/01/2024,Saldo Akhir,6.100.000\n",
       "6100000.00 | 6000000.00 | 3: 6100000.00 vs 6000000.00"},
      {"no balance stated", "Tanggal,Keterangan,Jumlah\n02/01/2024,Setoran,1.000.000\n", "none"},
      {"without a header, a last field is never taken for a balance",
       "02/01/2024;Setoran;;1.000.000;7.000.000\n", "none"},
  };
  for (const auto& c : cases) {
    const auto reading = read_statement(c.file);
    ASSERT_TRUE(reading.ok()) << c.name << ": " << reading.error().message;
    EXPECT_EQ(outcome(reading->balance), c.outcome) << c.name;
  }
}

}  // namespace
}  // namespace bukira::bank_statement
