#include "commands/bank/statement_amounts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace bukira::bank_statement {
namespace {

TEST(ParseStatementAmount, ReadsTheAmountAsTheBankWroteIt) {
  using C = Column;
  struct Case {
    const char* text;
    Column column;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"1.250.000", C::amount, 1250000},
      {"1.250.000,50", C::amount, 1250000.5},
      {"1 250 000", C::amount, 1250000},
      {"-75.000", C::amount, -75000},
      {"(75.000)", C::amount, -75000},
      {"", C::amount, 0},
      {"0,00", C::amount, 0},
      // A currency before the number.
      {"Rp 1.250.000", C::amount, 1250000},
      {"Rp.250.000", C::amount, 250000},
      {"IDR 1.500", C::amount, 1500},
      {"Rp\xA0" "1.500", C::amount, 1500},  // a Windows-1252 no-break space
      // The bank's mark gives the direction, before or after, in any case.
      {"75.000 DB", C::amount, -75000},
      {"15.000,00DB", C::amount, -15000},
      {"500.000,00 CR", C::amount, 500000},
      {"DB 15.000", C::amount, -15000},
      {"cr 1.500", C::amount, 1500},
      {"1.500 D", C::amount, -1500},
      {"1.500 k", C::amount, 1500},
      {"K1.500", C::amount, 1500},
      {"Rp 15.000 DB", C::amount, -15000},
      {"2,450,000.00 Dr", C::amount, std::nullopt},  // English notation: see below
      {"2.450.000,00 Dr", C::amount, -2450000},
      {"1.500 Kr", C::amount, 1500},
      // One list of direction words: a letter or a word, after or before.
      {"500.000,00 C", C::amount, 500000},
      {"C 500.000", C::money_out, 500000},
      {"15.000 Debit", C::amount, -15000},
      {"250.000 Kredit", C::money_out, 250000},
      {"75.000 Keluar", C::amount, -75000},
      // A currency after the number, as before it.
      {"1.500.000 IDR", C::amount, 1500000},
      {"1.500.000,00 IDR CR", C::amount, 1500000},
      {"15.000 Rp", C::money_out, -15000},
      {"Transfer Masuk", C::amount, std::nullopt},
      // Written after the number: no sen, or a minus.
      {"Rp 1.500.000,-", C::amount, 1500000},
      {"1.500.000,-", C::money_out, -1500000},
      {"1.500.000,00-", C::amount, -1500000},
      {"1.500.000,00-", C::money_in, -1500000},
      {"-1.500.000,00-", C::amount, std::nullopt},
      {"1.500 DB-", C::amount, std::nullopt},
      // A spreadsheet's accounting format writes nothing as a dash.
      {"-", C::amount, 0},
      {"Rp -", C::money_out, 0},
      {"Rp (150.000)", C::amount, -150000},
      {"\xE2\x88\x92" "75.000", C::amount, -75000},
      {"USD -25.00", C::amount, std::nullopt},
      {"25,00 EUR", C::amount, std::nullopt},
      {"15.000 CR", C::money_out, 15000},  // the mark over the column
      {"500.000 DB", C::money_in, -500000},
      // The column's direction for a number with neither mark nor sign.
      {"15.000", C::money_out, -15000},
      {"-15.000", C::money_out, -15000},
      {"", C::money_out, 0},
      {"500.000", C::money_in, 500000},
      {"-500", C::money_in, -500},
      // No number as an Indonesian writes one: the line is not read.
      {"1500.50", C::amount, std::nullopt},
      {"1.5", C::money_in, std::nullopt},
      {"1,250,000.00", C::amount, std::nullopt},
      {"-15.000 DB", C::amount, std::nullopt},
      {"(15.000) CR", C::amount, std::nullopt},
      {"DB", C::amount, std::nullopt},
      {"DB 15.000 CR", C::amount, std::nullopt},
      {"1.500 KG", C::amount, std::nullopt},
      {"38A", C::amount, std::nullopt},
      {"1e3", C::amount, std::nullopt},
      {"NaN", C::amount, std::nullopt},
      {"inf", C::amount, std::nullopt},
      {"Rp\x81" "1.500", C::amount, std::nullopt},  // a byte Windows-1252 leaves undefined
      // Within the money reader's bound, either way.
      {"9.999.999.999.999,99", C::amount, 9999999999999.99},
      {"(9.999.999.999.999,99)", C::amount, -9999999999999.99},
      {"10.000.000.000.000", C::amount, std::nullopt},
      {"10.000.000.000.000", C::money_out, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto amount = parse_statement_amount(c.text, c.column);
    EXPECT_EQ(amount ? std::optional(*amount) : std::nullopt, c.value) << '"' << c.text << '"';
  }
}

// In a file written in English notation the same reader reads its numbers,
// marks and columns alike; a number in the other notation, or none, is named.
TEST(ParseStatementAmount, ReadsTheFilesNotationAndNamesWhatDoesNotFitIt) {
  using C = Column;
  constexpr auto id = NumberNotation::indonesian, en = NumberNotation::english;
  struct Case {
    const char* text;
    Column column;
    NumberNotation notation;
    double value;
    const char* reason;  // nullptr: read
  };
  const std::vector<Case> cases = {
      {"1,500,000.00", C::amount, en, 1500000, nullptr},
      {"15000.00", C::money_out, en, -15000, nullptr},
      {"1,500.00 CR", C::amount, en, 1500, nullptr},
      {"2,450,000.00 Dr", C::amount, en, -2450000, nullptr},
      {"2,450,000.00-", C::amount, en, -2450000, nullptr},
      {"(2,500.50)", C::amount, en, -2500.5, nullptr},
      // Three digits after the decimal mark are a thousands mark typed the other way.
      {"1.500", C::amount, en, 0, "angka 1.500 tidak sesuai format angka file ini (1,500,000.00)"},
      {"-150,000", C::amount, id, 0, "angka -150,000 tidak sesuai format angka file ini (1.500.000,00)"},
      // A thousands mark after a lone zero groups nothing: the other notation's fraction.
      {"0,004", C::amount, en, 0, "angka 0,004 tidak sesuai format angka file ini (1,500,000.00)"},
      {"-0.500", C::amount, id, 0, "angka -0.500 tidak sesuai format angka file ini (1.500.000,00)"},
      {"0.00", C::amount, en, 0, nullptr},
      {"USD -25.00", C::amount, en, 0, "mata uang USD, bukan rupiah: USD -25.00"},
      {"1.500.000,00", C::amount, en, 0, "angka 1.500.000,00 tidak sesuai format angka file ini (1,500,000.00)"},
      {"1,500,000.00", C::amount, id, 0, "angka 1,500,000.00 tidak sesuai format angka file ini (1.500.000,00)"},
      {"1500.50 DB", C::amount, id, 0, "angka 1500.50 DB tidak sesuai format angka file ini (1.500.000,00)"},
      {"38A", C::amount, id, 0, "jumlah tidak terbaca: 38A"},
      {"-15.000 DB", C::amount, id, 0, "jumlah tidak terbaca: -15.000 DB"},
      {"Rp\x81" "1.500", C::amount, id, 0, "jumlah tidak terbaca"},
      {"10.000.000.000.000", C::money_in, id, 0, "jumlah melebihi batas: 10.000.000.000.000"},
      {"9.999.999.999.999,99", C::money_out, id, -9999999999999.99, nullptr},
      {"0,004", C::amount, id, 0, "jumlah lebih dari dua angka di belakang koma: 0,004"},
      {"15000.125 CR", C::amount, en, 0, "jumlah lebih dari dua angka di belakang koma: 15000.125 CR"},
      // Judged by the digits written, where the double reads as another figure.
      {"9.999.999.999.999,995", C::money_in, id, 0,
       "jumlah lebih dari dua angka di belakang koma: 9.999.999.999.999,995"},
      {"9.999.999.999.999,991", C::money_in, id, 0,
       "jumlah lebih dari dua angka di belakang koma: 9.999.999.999.999,991"},
      {"1.500,5000", C::amount, id, 1500.5, nullptr},
      {"12345678901234567890123456789012345678901234567890", C::amount, id, 0,
       "jumlah melebihi batas: 1234567890123456789012345678901234567890\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto amount = parse_statement_amount(c.text, c.column, c.notation);
    if (c.reason) {
      ASSERT_FALSE(amount.ok()) << *amount;
      EXPECT_EQ(amount.error().message, c.reason);
    } else {
      ASSERT_TRUE(amount.ok()) << amount.error().message;
      EXPECT_EQ(*amount, c.value);
    }
  }
}

// The words of a direction column, each pair as exports write it: a file
// whose words were not known stored every withdrawal as a deposit.
TEST(DirectionOf, ReadsMarksSignsAndWordsOfEitherDirection) {
  for (const char* out : {"DB", "D", "dr", "Debet", "DEBIT", "Keluar", "OUT", "Pengeluaran", "Uang Keluar",
                          "Dana Keluar", "Transfer Keluar", "Pembayaran", "Expense", "-", "\xE2\x88\x92", "Cash Out"}) {
    EXPECT_EQ(direction_of(out), Column::money_out) << out;
  }
  for (const char* in : {"CR", "K", "c", "Kr", "KREDIT", "Credit", "masuk", "In", "Pemasukan", "Uang Masuk",
                         "Dana Masuk", "transfer masuk", "Penerimaan", "Income", "+", "Setoran"}) {
    EXPECT_EQ(direction_of(in), Column::money_in) << in;
  }
  // No direction, or two: the column holding them is no direction column.
  for (const char* none : {"", " ", "X", "Top Up", "Transfer", "Pembayaran QRIS", "Masuk Keluar", "5", "*", "+-"}) {
    EXPECT_EQ(direction_of(none), Column::amount) << none;
  }
  EXPECT_EQ(*parse_mark(" "), Column::amount);
  EXPECT_EQ(*parse_mark("Uang Masuk"), Column::money_in);
  EXPECT_EQ(parse_mark("X").error().message, "tanda debet/kredit tidak dikenal: X");
  EXPECT_EQ(parse_mark("15.000").error().message, "tanda debet/kredit tidak dikenal: 15.000");
}

TEST(NotationTally, TheNumbersThatTellDecide) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fields;
    NumberNotation notation;
  };
  const std::vector<Case> cases = {
      {"Indonesian", {"1.500.000,00", "15.000", "4.985.000,00"}, NumberNotation::indonesian},
      {"English", {"1,500,000.00", "15,000", "4,985,000.00"}, NumberNotation::english},
      {"points before decimals", {"15000.00", "0.00", "4985000.00"}, NumberNotation::english},
      {"marks and currencies read past", {"15.000 DB", "Rp 1.500", "1,500.00 CR"}, NumberNotation::indonesian},
      {"the most win", {"1500.50", "1.500.000", "2.500,50", "1,250,000.00", "1.000"}, NumberNotation::indonesian},
      {"plain digits tell nothing", {"1500000", "15000", "", "x"}, NumberNotation::indonesian},
      {"a tie is Indonesian", {"1.500.000", "1,500,000"}, NumberNotation::indonesian},
  };
  for (const auto& c : cases) {
    NotationTally tally;
    for (const auto field : c.fields) tally.add(field);
    EXPECT_EQ(tally.notation(), c.notation) << c.name;
  }
}

}  // namespace
}  // namespace bukira::bank_statement
