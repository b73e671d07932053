/*
 * Exports cash flow statements as CSV and PDF, reads the files back into numbers and holds them
 * against the balance sheet and against exact expected text. A book posts entries, its csv() and
 * pdf() write one file per period, and read_csv() and read_pdf() turn each file into the same
 * Statement, so that one set of sums serves both formats. The reconciling check takes its expected
 * cash from a different command, generate_balance_sheet, not from the statement itself. Periods
 * passed together must follow one another without a gap, because each opening is compared with the
 * closing before it.
 */
#include "commands/reports/cash_flow_statement.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "core/date.h"
#include "core/report_number.h"
#include "support/report_book.h"
#include "support/report_files.h"

namespace bukira {
namespace {

using command::Json;
using testing::ReportBook;
namespace fs = std::filesystem;

// Dates are written year-month-day and both ends belong to the period: an entry of 2026-01-31
// counts in a January that ends that day.
struct Period {
  std::string start;
  std::string end;
};

// The subtraction is done on a count of days, so it crosses month and year ends: 2026-03-01 gives
// 2026-02-28 and 2026-01-01 gives 2025-12-31.
std::string day_before(const std::string& date) {
  const auto parsed = parse_date(date);
  EXPECT_TRUE(parsed) << date;
  return format_date(std::chrono::sys_days{*parsed} - std::chrono::days{1});
}

// One statement as a file shows it: each section's rows and total, and the
// three closing lines, with the amounts as written.
struct Statement {
  // A section without rows in the file has no key here, so readers must test for it before using
  // at().
  std::map<std::string, std::vector<double>> rows;  // by section
  std::map<std::string, double> totals;             // by section
  // The three closing figures start as NaN, which compares unequal to everything and lies within
  // no tolerance. A line absent from the file therefore fails the later checks instead of passing
  // as 0.
  double net_change = NAN;
  double opening = NAN;
  double closing = NAN;
};

// The whole text must be one number: from_chars stops at the first character it cannot use, and
// the comparison of its end with the text's end catches leftovers such as a grouping mark. Text
// that does not start as a number leaves the result NaN. The parse does not depend on the locale.
double csv_number(const std::string& text) {
  double value = NAN;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "not an amount: " << text;
  return value;
}

// Works line by line on category, label and amount. A filled category marks a row of that section,
// while an empty one marks a total or one of the closing lines, told apart by the label.
Statement read_csv(const std::string& bytes) {
  Statement s;
  std::istringstream lines(bytes);
  std::string line;
  const std::map<std::string, std::string> total_of{
      {"Total Operasional", "Operasional"}, {"Total Investasi", "Investasi"}, {"Total Pendanaan", "Pendanaan"}};
  for (int n = 0; std::getline(lines, line); ++n) {
    // The first four lines are the title, the period, a blank line and the column heads. The
    // counter includes blank lines, so a change to the head of the file must change this number
    // too. Later blank lines only separate the sections.
    if (n < 4 || line.empty()) continue;
    // Splitting at the first and the last comma leaves everything between them as the label. For
    // ",Total Operasional,-4749999.50" the first comma is at 0, so the category is empty and the
    // label is "Total Operasional".
    const auto first = line.find(',');
    const auto last = line.rfind(',');
    const std::string category = line.substr(0, first);
    const std::string label = line.substr(first + 1, last - first - 1);
    const double amount = csv_number(line.substr(last + 1));
    if (!category.empty()) {
      s.rows[category].push_back(amount);
    } else if (total_of.contains(label)) {
      s.totals[total_of.at(label)] = amount;
    } else if (label == "Kenaikan (Penurunan) Kas Bersih") {
      s.net_change = amount;
    } else if (label == "Kas Awal Periode") {
      s.opening = amount;
    } else if (label == "Kas Akhir Periode") {
      s.closing = amount;
    } else {
      // A label that matches nothing is a failure, so a new kind of line in the CSV cannot slip
      // past the sums unseen.
      ADD_FAILURE() << "unknown line: " << line;
    }
  }
  return s;
}

// A PDF amount back as a number: "-" is 0, parentheses a negative.
double pdf_number(std::string text) {
  // The lone dash has to be caught before the number parser, which would reject it.
  if (text == "-") return 0;
  const bool negative = text.front() == '(';
  // Worked through for "(4.749.999)": the parentheses go, the grouping dots are erased, 4749999 is
  // parsed and the sign is put back, giving -4749999.
  if (negative) text = text.substr(1, text.size() - 2);
  std::erase(text, '.');
  return (negative ? -1 : 1) * csv_number(text);
}

// Walks the text as a small state machine. A section heading chooses where figures go, the table
// head opens the rows and the section's total closes them. Lines that fit no state are passed
// over, unlike in the CSV reader, because a page also carries text that is not part of the
// statement.
Statement read_pdf(const std::string& text) {
  Statement s;
  const std::map<std::string, std::string> heading_of{{"ARUS KAS OPERASIONAL", "Operasional"},
                                                      {"ARUS KAS INVESTASI", "Investasi"},
                                                      {"ARUS KAS PENDANAAN", "Pendanaan"}};
  std::istringstream lines(testing::squeezed(text));
  std::string line;
  std::string section;
  bool in_rows = false;
  while (std::getline(lines, line)) {
    if (heading_of.contains(line)) {
      section = heading_of.at(line);
      in_rows = false;
      continue;
    }
    // Needs its own test before the split below: once rows are open, the last word of a line is
    // parsed as an amount, and "(Rp)" is not one.
    if (line == "Keterangan Jumlah (Rp)") {
      in_rows = true;
      continue;
    }
    // The last space separates label and amount. This works because amounts are grouped with dots
    // and hold no spaces: "Perubahan piutang usaha (2.000.000)" splits into the text and
    // "(2.000.000)".
    const auto space = line.rfind(' ');
    if (space == std::string::npos) continue;
    const std::string label = line.substr(0, space);
    const std::string amount = line.substr(space + 1);
    // Must come before the row branch. Rows are still open when the total arrives, and otherwise
    // it would be added to the rows and doubled in the sum. Closing the rows here also lets the
    // three closing lines after the last section reach their own branches.
    if (label.starts_with("Total Arus Kas ")) {
      s.totals[section] = pdf_number(amount);
      in_rows = false;
    } else if (in_rows) {
      s.rows[section].push_back(pdf_number(amount));
    } else if (label == "Kenaikan (Penurunan) Kas Bersih") {
      s.net_change = pdf_number(amount);
    } else if (label == "Kas Awal Periode") {
      s.opening = pdf_number(amount);
    } else if (label == "Kas Akhir Periode") {
      s.closing = pdf_number(amount);
    }
  }
  return s;
}

// The statement adds up as written: each section's rows to its total, the
// totals to the net change, the opening and the net change to the closing.
// `slack` is what the writing may lose per amount (a sen rounded, a rupiah cut).
void expect_adds_up(const Statement& s, double slack) {
  double sections = 0;
  for (const char* section : {"Operasional", "Investasi", "Pendanaan"}) {
    SCOPED_TRACE(section);
    // The assertion leaves this function at once, since at() further down would throw for a
    // section without a total.
    ASSERT_TRUE(s.totals.contains(section));
    // No rows is a valid section: its sum is 0 and the total must then be 0 within the slack.
    const auto amounts = s.rows.contains(section) ? s.rows.at(section) : std::vector<double>{};
    double sum = 0;
    for (double v : amounts) sum += v;
    // Each row and the total itself may be off by one slack, hence the count plus one. January's
    // operating rows in the shop book's PDF sum to -4750000 while the printed total is -4749999.
    // That difference of 1 is within the 7 allowed for six rows.
    EXPECT_NEAR(sum, s.totals.at(section), slack * (amounts.size() + 1));
    sections += s.totals.at(section);
  }
  // Four written amounts meet here, the three totals and the net change. The next check has three:
  // opening, net change and closing.
  EXPECT_NEAR(sections, s.net_change, slack * 4);
  EXPECT_NEAR(s.opening + s.net_change, s.closing, slack * 3);
}

// Adds to the report book what a statement check needs: the expected cash from the balance sheet,
// and the exported file of a period as text.
struct StatementBook : ReportBook {
  using ReportBook::ReportBook;

  // Cash and bank on the balance sheet at the end of `date`.
  double balance_sheet_cash(const std::string& date) {
    // Only asset lines are summed, so a liability with a code such as 1-2500 does not count as
    // cash even though its prefix matches. Added cash accounts such as 1-1500 or 1-2100 do count.
    double cash = 0;
    const Json sheet = report("generate_balance_sheet", {{"asOfDate", date}});
    for (const auto& line : sheet["asset_lines"]) {
      const auto code = line["account_code"].get<std::string>();
      if (code.starts_with("1-1") || code.starts_with("1-2")) cash += line["balance"].get<double>();
    }
    return cash;
  }

  // The period is part of the file name, so exports of different periods from one book do not
  // overwrite each other.
  std::string csv(const Period& p) {
    const fs::path file = app.user_dir() / ("arus-kas-" + p.start + "-" + p.end + ".csv");
    app.ok("export_cash_flow_csv",
           {{"input",
             {{"organization_id", org}, {"start_date", p.start}, {"end_date", p.end}, {"file_path", file.string()}}}});
    return testing::read_file(file);
  }

  // Unlike the CSV export, one command serves several reports here, and report_type picks the cash
  // flow. What comes back is the extracted text of the page, not the file's bytes.
  std::string pdf(const Period& p) {
    const fs::path file = app.user_dir() / ("arus-kas-" + p.start + "-" + p.end + ".pdf");
    app.ok("export_report_pdf", {{"input",
                                  {{"organization_id", org},
                                   {"report_type", "cash_flow"},
                                   {"start_date", p.start},
                                   {"end_date", p.end},
                                   {"file_path", file.string()},
                                   {"organization_name", "Toko Contoh"}}}});
    return testing::pdf_text(file);
  }

  // Both files of each period add up, open on the balance sheet's cash and
  // bank of the day before the start and close on those of the end date;
  // periods given one after another chain, each closing the next opening.
  void expect_reconciles(const std::vector<Period>& periods) {
    // A machine without the tool gets a failure rather than a skip, yet the loop still runs, so
    // the CSV half is checked in any case.
    const bool pdfs = testing::have_pdftotext();
    if (!pdfs) ADD_FAILURE() << "pdftotext (poppler-utils) is not installed: the PDF statements go unchecked";
    std::optional<Statement> previous_csv;
    std::optional<Statement> previous_pdf;
    for (const auto& p : periods) {
      SCOPED_TRACE(p.start + " s/d " + p.end);
      // The balance sheet is a state at the end of a day, so the opening of a period is the sheet
      // of the day before it starts. For a period from 2026-01-01 that is the sheet of 2025-12-31.
      const double opening = balance_sheet_cash(day_before(p.start));
      const double closing = balance_sheet_cash(p.end);

      const Statement csv_statement = read_csv(csv(p));
      // Two decimals can lose up to 0.005 per amount. The tolerance sits just above that to leave
      // room for binary fractions.
      expect_adds_up(csv_statement, 0.006);
      EXPECT_NEAR(csv_statement.opening, opening, 0.006);
      EXPECT_NEAR(csv_statement.closing, closing, 0.006);
      if (previous_csv) {
        // Compared exactly, without slack: both files state the same balance of the same moment,
        // so the written figures have to be identical.
        EXPECT_EQ(previous_csv->closing, csv_statement.opening);
      }
      previous_csv = csv_statement;

      if (!pdfs) continue;
      const Statement pdf_statement = read_pdf(pdf(p));
      // The PDF shows whole rupiah, so an amount can lose almost 1.
      expect_adds_up(pdf_statement, 1);
      // The expected balance is formatted the way a report prints it and read back, so both sides
      // have lost the same fraction and can be compared exactly. For 53950000.50 both become
      // 53950000.
      EXPECT_EQ(pdf_statement.opening, pdf_number(format_report_amount(opening)));
      EXPECT_EQ(pdf_statement.closing, pdf_number(format_report_amount(closing)));
      if (previous_pdf) {
        EXPECT_EQ(previous_pdf->closing, pdf_statement.opening);
      }
      previous_pdf = pdf_statement;
    }
  }
};

// Each month from the first of `from` to the end of `through`, one after another.
std::vector<Period> each_month(const std::string& from, const std::string& through) {
  using namespace std::chrono;
  // Only the year and month of the two dates are used. Counting in calendar months rolls over the
  // year, and m / last finds the real last day: 2025-12-01 to 2026-02-28 gives three periods, the
  // last ending on 2026-02-28.
  std::vector<Period> out;
  const auto begin = parse_date(from);
  const auto end = parse_date(through);
  EXPECT_TRUE(begin && end);
  for (year_month m = begin->year() / begin->month(); m <= end->year() / end->month(); m += months{1}) {
    out.push_back({format_date(m / 1), format_date(year_month_day{m / last})});
  }
  return out;
}

// Each scenario is imported into a fresh book and supplies its own period through its meta block.
// The months are checked as a chain and then the whole span as one statement, which has to meet
// the same balance sheets at its two ends.
TEST(CashFlowStatement, SampleScenariosReconcileEveryMonthAndTheWholePeriod) {
  for (const char* id : {"toko-perdagangan", "restoran-kuliner", "jasa-konsultan"}) {
    SCOPED_TRACE(id);
    StatementBook b("2026-08-05T09:00:00");
    const std::string scenario = testing::read_sample_scenario(id);
    b.app.ok("import_sample_json", {{"jsonContent", scenario}});
    const Json meta = command::parse_json(scenario)["meta"];
    const std::string start = meta["period_start"];
    const std::string end = meta["period_end"];
    b.expect_reconciles(each_month(start, end));
    b.expect_reconciles({{start, end}});
  }
}

// A shop's first months with every kind of balance-sheet account moving.
struct ShopBook : StatementBook {
  // The four added accounts must exist before the entries below use them. In each pair the first
  // code is debited and the second credited.
  ShopBook() : StatementBook("2026-03-05T09:00:00") {
    add_account("1-2100", "Rekening Tabungan", "asset");
    add_account("1-7001", "Akumulasi Penyusutan", "asset");
    add_account("3-3000", "Prive", "equity");
    add_account("5-3000", "Beban Penyusutan", "expense");

    pair("2025-12-01", "1-1000", "3-1000", 50000000, "Setoran modal awal");
    pair("2025-12-02", "1-2000", "1-1000", 30000000, "Kas disetor ke bank");
    pair("2025-12-20", "1-1000", "4-1000", 1000000, "Penjualan tunai");
    // Moves December's profit of 1000000 from revenue to retained earnings. The "closing" source
    // type marks it as the year's closing entry.
    pair("2025-12-31", "4-1000", "3-2000", 1000000, "Tutup buku 2025", "closing");

    // January's effect on cash and bank is -10800000 + 20000000 + 7250000.50 - 1500000 - 12000000
    // = 2950000.50. The transfer to savings cancels out, and the credit sale, the stock on credit
    // and the last two entries touch no cash.
    pair("2026-01-03", "1-7000", "1-1000", 10800000, "Etalase kaca");
    pair("2026-01-05", "1-2100", "1-2000", 5000000, "Pindah ke tabungan");
    pair("2026-01-08", "1-2000", "2-2000", 20000000, "Pinjaman bank cair");
    // The half rupiah makes the two formats differ: the CSV keeps .50 and the PDF drops it. Profit
    // for January is 7250000.50 + 2000000 - 1000000 - 300000 = 7950000.50.
    pair("2026-01-10", "1-1000", "4-1000", 7250000.50, "Penjualan tunai");
    pair("2026-01-12", "1-3000", "4-1000", 2000000, "Penjualan kredit");
    pair("2026-01-15", "1-4000", "2-1000", 3000000, "Stok dari pemasok");
    pair("2026-01-20", "3-3000", "1-1000", 1500000, "Prive pemilik");
    pair("2026-01-25", "1-6000", "1-2000", 12000000, "Sewa toko setahun");
    pair("2026-01-31", "5-1001", "1-6000", 1000000, "Amortisasi sewa", "amortization");
    // The credit to 1-7001 is expected as its own operating row of 300000. The fixed asset row
    // therefore shows the full purchase of 10800000 and not the net 10500000.
    pair("2026-01-31", "5-3000", "1-7001", 300000, "Penyusutan etalase", "depreciation");

    // February brings in 2000000 and pays out 1000000, so cash ends at 54950000.50.
    pair("2026-02-10", "1-1000", "1-7000", 2000000, "Etalase lama dijual");
    pair("2026-02-20", "2-2000", "1-2000", 1000000, "Cicilan pinjaman");
  }
};

// These are the four lines that read_csv() skips.
std::string header(const Period& p) {
  return "Laporan Arus Kas\nPeriode: " + p.start + " s/d " + p.end + "\n\nKategori,Keterangan,Jumlah\n";
}

TEST(CashFlowStatement, EachChangeInItsSectionWithItsSign) {
  ShopBook b;
  const Period january{"2026-01-01", "2026-01-31"};
  // The transfer into savings moves cash between two cash accounts: no line.
  EXPECT_EQ(b.csv(january), header(january) +
                                "Operasional,Laba bersih,7950000.50\n"
                                "Operasional,Penyusutan aset tetap,300000.00\n"
                                "Operasional,Perubahan piutang usaha,-2000000.00\n"
                                "Operasional,Perubahan persediaan,-3000000.00\n"
                                "Operasional,Perubahan utang usaha,3000000.00\n"
                                "Operasional,Perubahan sewa dibayar di muka,-11000000.00\n"
                                ",Total Operasional,-4749999.50\n\n"
                                "Investasi,Perubahan aset tetap,-10800000.00\n"
                                ",Total Investasi,-10800000.00\n\n"
                                "Pendanaan,Perubahan utang bank,20000000.00\n"
                                "Pendanaan,Prive dan ekuitas lainnya,-1500000.00\n"
                                ",Total Pendanaan,18500000.00\n\n"
                                ",Kenaikan (Penurunan) Kas Bersih,2950000.50\n"
                                ",Kas Awal Periode,51000000.00\n"
                                ",Kas Akhir Periode,53950000.50\n");
  // The annual closing entry moves the year's profit without cash: December
  // keeps its net income and shows no change of retained earnings.
  const Period december{"2025-12-01", "2025-12-31"};
  // December opens at 0 because the book has no earlier entries, and closes at 50000000 + 1000000
  // = 51000000, which is January's opening above.
  EXPECT_EQ(b.csv(december), header(december) +
                                 "Operasional,Laba bersih,1000000.00\n"
                                 ",Total Operasional,1000000.00\n\n"
                                 ",Total Investasi,0.00\n\n"
                                 "Pendanaan,Setoran/penarikan modal,50000000.00\n"
                                 ",Total Pendanaan,50000000.00\n\n"
                                 ",Kenaikan (Penurunan) Kas Bersih,51000000.00\n"
                                 ",Kas Awal Periode,0.00\n"
                                 ",Kas Akhir Periode,51000000.00\n");

  // Placed after the CSV comparisons so that those run even where the tool is absent.
  if (!testing::have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = testing::squeezed(b.pdf(january));
  // Each section is matched as one block, which fixes the order of its rows and rules out an extra
  // row between them. The line break in front of the closing lines ties the match to the start of
  // a line.
  for (const char* expected :
       {"ARUS KAS OPERASIONAL\nKeterangan Jumlah (Rp)\nLaba bersih 7.950.000\nPenyusutan aset tetap 300.000\n"
        "Perubahan piutang usaha (2.000.000)\nPerubahan persediaan (3.000.000)\nPerubahan utang usaha 3.000.000\n"
        "Perubahan sewa dibayar di muka (11.000.000)\nTotal Arus Kas Operasional (4.749.999)\n",
        "ARUS KAS INVESTASI\nKeterangan Jumlah (Rp)\nPerubahan aset tetap (10.800.000)\n"
        "Total Arus Kas Investasi (10.800.000)\n",
        "ARUS KAS PENDANAAN\nKeterangan Jumlah (Rp)\nPerubahan utang bank 20.000.000\n"
        "Prive dan ekuitas lainnya (1.500.000)\nTotal Arus Kas Pendanaan 18.500.000\n",
        "\nKenaikan (Penurunan) Kas Bersih 2.950.000\n", "\nKas Awal Periode 51.000.000\n",
        "\nKas Akhir Periode 53.950.000\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST(CashFlowStatement, ClosingIsTheBalanceSheetCashAndTheNextOpening) {
  ShopBook b;
  b.expect_reconciles(each_month("2025-12-01", "2026-02-28"));
  // March has no entries, so its statement has to open and close on the same cash, 54950000.50.
  b.expect_reconciles({{"2025-12-01", "2026-02-28"}, {"2026-03-01", "2026-03-31"}});
}

// Whatever codes a user adds, each lands in one row: beside its group's own
// account, or by its type where no group names it.
TEST(CashFlowStatement, AccountsTheUserAddsLandInARow) {
  StatementBook b;
  struct Case {
    const char* code;
    const char* type;
    const char* row;  // the file's line for a debit of 1000 against cash
  };
  // Each case debits its account and credits cash, so every expected row is -1000.00: a rise in an
  // asset and a fall in a liability or in equity both use up cash.
  const Case cases[] = {
      {"1-1500", "asset", nullptr},  // cash: no row
      {"1-3100", "asset", "Operasional,Perubahan piutang lainnya,-1000.00"},
      {"1-4100", "asset", "Operasional,Perubahan persediaan lainnya,-1000.00"},
      {"1-5100", "asset", "Operasional,Perubahan perlengkapan,-1000.00"},
      {"2-3000", "liability", "Operasional,Perubahan utang pajak,-1000.00"},
      {"2-1100", "liability", "Operasional,Perubahan liabilitas lainnya,-1000.00"},
      {"2-9000", "liability", "Operasional,Perubahan liabilitas lainnya,-1000.00"},
      {"1-7100", "asset", "Investasi,Perubahan aset tetap,-1000.00"},
      {"1-9000", "asset", "Investasi,Perubahan aset lainnya,-1000.00"},
      {"2-2100", "liability", "Pendanaan,Perubahan pinjaman lainnya,-1000.00"},
      {"3-2000", "equity", "Pendanaan,Prive dan ekuitas lainnya,-1000.00"},
      // A code of the cash groups on another type is not cash.
      {"1-2500", "liability", "Operasional,Perubahan liabilitas lainnya,-1000.00"},
  };
  // Funds the cash account before February, outside the periods exported below.
  b.pair("2025-01-01", "1-1000", "3-1000", 1000000);
  int day = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Some of the codes, such as 3-2000, may already be in the book's chart, and only the others
    // are added.
    if (!b.accounts.contains(c.code)) b.add_account(c.code, std::string("Akun ") + c.code, c.type);
    // Every case gets its own day and exports that single day, so the file shows one entry and
    // earlier cases only reach it through the opening cash.
    const std::string date = "2025-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    ++day;
    b.pair(date, c.code, "1-1000", 1000);
    const std::string file = b.csv({date, date});
    if (c.row) {
      // The line breaks on both sides make this match a complete line and not a part of a longer
      // one.
      EXPECT_NE(file.find(std::string("\n") + c.row + "\n"), std::string::npos) << file;
    } else {
      // Money that goes from one cash account to another changes nothing, so the net change has to
      // be zero.
      EXPECT_NE(file.find("\n,Kenaikan (Penurunan) Kas Bersih,0.00\n"), std::string::npos) << file;
    }
    // Shows that the statement and the balance sheet agree on what is cash, including for the
    // liability coded 1-2500. The amounts are whole numbers, so exact equality holds.
    EXPECT_EQ(read_csv(file).closing, b.balance_sheet_cash(date));
  }
}

}  // namespace
}  // namespace bukira
