/*
 * Pins down the files that the report export commands write: the exact bytes of each CSV, the
 * printed lines of each PDF, and the messages for malformed input and failing paths. A book posts
 * entries, a helper runs the command with a path in the app's own folder, and the file is read
 * back as bytes or as extracted text. The later tests tie the outputs together, comparing the
 * PDF's figures with the CSV's and both with the balance sheet on screen. Checks on PDF text need
 * pdftotext, so those tests skip themselves or leave that part out when it is absent.
 */
#include "commands/reports/exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "support/fractional_book.h"
#include "support/report_book.h"
#include "support/report_files.h"

namespace bukira {
namespace {

using command::Json;
using testing::have_pdftotext;
using testing::pdf_text;
using testing::read_file;
using testing::ReportBook;
using testing::squeezed;
namespace fs = std::filesystem;

// Two levels of helper: csv() hands back the raw outcome for tests that expect an error, and
// written() demands success and returns the file's bytes.
struct ExportBook : ReportBook {
  fs::path file(const std::string& name) const { return app.user_dir() / name; }

  // The input is taken by value, so adding the organisation does not change the caller's object.
  testing::CallOutcome csv(const std::string& command, Json input) {
    input["organization_id"] = org;
    return app.call(command, {{"input", input}});
  }
  // A successful export answers with the path it wrote, and that is checked before the file is
  // read.
  std::string written(const std::string& command, Json input, const std::string& name) {
    input["file_path"] = file(name).string();
    auto out = csv(command, input);
    EXPECT_TRUE(out.ok) << out.text;
    EXPECT_EQ(out.json(), file(name).string());
    return read_file(file(name));
  }
  // Leaves only the files a test wrote itself: no temporary file behind.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(app.user_dir())) {
      names.push_back(e.path().filename().string());
    }
    // A directory is listed in no defined order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Entries for January plus one in February that January's reports must leave out. January's
  // revenue is 1500000.125 + 1000000 on 4-1000 and -50 on 4-2000, and its rent is 250000.
  void sample() {
    pair("2025-01-02", "1-1000", "3-1000", 10000000);
    // The third decimal shows how amounts are written. Binary holds .125 exactly, so the sum
    // 2500000.125 lies halfway between two sen and is expected as 2500000.12.
    pair("2025-01-05", "1-1000", "4-1000", 1500000.125);
    pair("2025-01-06", "4-2000", "1-1000", 50);
    pair("2025-01-07", "5-1001", "1-1000", 250000);
    pair("2025-01-08", "1-3000", "4-1000", 1000000);
    pair("2025-01-09", "1-4000", "2-1000", 400000);
    pair("2025-02-01", "1-1000", "4-1000", 999);
  }
};

TEST(ExportCsv, IncomeStatementBytes) {
  ExportBook b;
  b.sample();
  // The debit of 50 on a revenue account comes out as -50.00 and lowers the total. The net is
  // 2499950.125 - 250000 = 2249950.125, which the file states as 2249950.12.
  EXPECT_EQ(b.written("export_income_statement_csv", {{"start_date", "2025-01-01"}, {"end_date", "2025-01-31"}},
                      "laba.csv"),
            "Laporan Laba Rugi\n"
            "Periode: 2025-01-01 s/d 2025-01-31\n"
            "\n"
            "Kode,Nama Akun,Tipe,Jumlah\n"
            "4-1000,Pendapatan Usaha,revenue,2500000.12\n"
            "4-2000,Pendapatan Lainnya,revenue,-50.00\n"
            "5-1001,Beban Sewa,expense,250000.00\n"
            "\n"
            ",Total Pendapatan,,2499950.12\n"
            ",Total Beban,,250000.00\n"
            ",Laba Bersih,,2249950.12\n");
  // A start after the end is not an error: no entry falls in the period, and the file has its
  // heads and zero totals.
  EXPECT_EQ(b.written("export_income_statement_csv", {{"start_date", "2025-03-01"}, {"end_date", "2025-01-01"}},
                      "kosong.csv"),
            "Laporan Laba Rugi\nPeriode: 2025-03-01 s/d 2025-01-01\n\nKode,Nama Akun,Tipe,Jumlah\n\n"
            ",Total Pendapatan,,0.00\n,Total Beban,,0.00\n,Laba Bersih,,0.00\n");
}

TEST(ExportCsv, BalanceSheetAndTrialBalanceBytes) {
  ExportBook b;
  b.sample();
  b.pair("2025-01-10", "1-5000", "1-5000", 100);  // equal totals: a trial-balance line of zeros
  // The sheet leaves out 1-5000, whose balance is zero. It also has no line for the period's
  // result: the assets exceed the listed liabilities and equity by 2249950.12, the net income of
  // January.
  EXPECT_EQ(b.written("export_balance_sheet_csv", {{"as_of_date", "2025-01-31"}}, "neraca.csv"),
            "Neraca\nPer: 2025-01-31\n\nKode,Nama Akun,Tipe,Saldo\n"
            "1-1000,Kas,asset,11249950.12\n"
            "1-3000,Piutang Usaha,asset,1000000.00\n"
            "1-4000,Persediaan,asset,400000.00\n"
            "2-1000,Utang Usaha,liability,400000.00\n"
            "3-1000,Modal Pemilik,equity,10000000.00\n");
  // Only movements inside the period count, so the deposit and the first sale are absent and cash
  // is a credit of 50 + 250000 = 250050. Account 1-5000 keeps its line here because it had
  // movements.
  EXPECT_EQ(b.written("export_trial_balance_csv", {{"start_date", "2025-01-06"}, {"end_date", "2025-01-10"}},
                      "saldo.csv"),
            "Kode,Nama Akun,Tipe,Saldo Debit,Saldo Kredit\n"
            "1-1000,Kas,asset,0.00,250050.00\n"
            "1-3000,Piutang Usaha,asset,1000000.00,0.00\n"
            "1-4000,Persediaan,asset,400000.00,0.00\n"
            "1-5000,Perlengkapan,asset,0.00,0.00\n"
            "2-1000,Utang Usaha,liability,0.00,400000.00\n"
            "4-1000,Pendapatan Usaha,revenue,0.00,1000000.00\n"
            "4-2000,Pendapatan Lainnya,revenue,50.00,0.00\n"
            "5-1001,Beban Sewa,expense,250000.00,0.00\n");
}

TEST(ExportCsv, CashFlowBytes) {
  ExportBook b;
  b.pair("2024-12-31", "1-2000", "3-1000", 700);  // before the period: opening cash only
  // Net income has a line even at zero, whereas a section without changes has only its total. The
  // 700 deposited before the period appears as opening and closing cash.
  const std::string empty = "Laporan Arus Kas\nPeriode: 2025-01-01 s/d 2025-01-31\n\nKategori,Keterangan,Jumlah\n"
                            "Operasional,Laba bersih,0.00\n,Total Operasional,0.00\n\n,Total Investasi,0.00\n\n"
                            ",Total Pendanaan,0.00\n\n"
                            ",Kenaikan (Penurunan) Kas Bersih,0.00\n,Kas Awal Periode,700.00\n"
                            ",Kas Akhir Periode,700.00\n";
  EXPECT_EQ(b.written("export_cash_flow_csv", {{"start_date", "2025-01-01"}, {"end_date", "2025-01-31"}}, "k0.csv"),
            empty);
  // The same book is exported again with entries added, so the opening stays at 700.
  b.sample();
  b.pair("2025-01-11", "2-2000", "1-2000", 3000);
  b.add_account("1-3001", "Piutang Lain", "asset");
  b.pair("2025-01-12", "1-3001", "1-1000", 5);  // a neighbouring code: the rest of its group
  // The sections sum to 1249945.12 + 0 + 9997000 = 11246945.12, and with the opening of 700 the
  // closing is 11247645.12. The neighbouring account 1-3001 gets a row for other receivables and
  // is not merged into the 1-3000 row.
  EXPECT_EQ(b.written("export_cash_flow_csv", {{"start_date", "2025-01-01"}, {"end_date", "2025-01-31"}}, "k.csv"),
            "Laporan Arus Kas\nPeriode: 2025-01-01 s/d 2025-01-31\n\nKategori,Keterangan,Jumlah\n"
            "Operasional,Laba bersih,2249950.12\n"
            "Operasional,Perubahan piutang usaha,-1000000.00\n"
            "Operasional,Perubahan persediaan,-400000.00\n"
            "Operasional,Perubahan utang usaha,400000.00\n"
            "Operasional,Perubahan piutang lainnya,-5.00\n"
            ",Total Operasional,1249945.12\n\n"
            ",Total Investasi,0.00\n\n"
            "Pendanaan,Setoran/penarikan modal,10000000.00\n"
            "Pendanaan,Perubahan utang bank,-3000.00\n"
            ",Total Pendanaan,9997000.00\n\n"
            ",Kenaikan (Penurunan) Kas Bersih,11246945.12\n"
            ",Kas Awal Periode,700.00\n"
            ",Kas Akhir Periode,11247645.12\n");
}

TEST(ExportCsv, UserTextIsQuotedAndFormulasDefused) {
  ExportBook b;
  b.sql("UPDATE accounts SET name = 'Kas, \"Besar\"' WHERE code = '1-1000'");
  b.sql("UPDATE accounts SET name = '=HYPERLINK(1)' WHERE code = '3-1000'");
  b.sql("UPDATE accounts SET name = '-Modal, lama' WHERE code = '2-2000'");
  b.pair("2025-01-02", "1-1000", "3-1000", 100);
  b.pair("2025-01-03", "1-1000", "2-2000", 10);
  // A comma or a quote puts the field in quotes, with inner quotes doubled. A name starting with
  // "=" or "-" gets an apostrophe in front, since spreadsheets would otherwise take it for a
  // formula. The name of 2-2000 needs both: first the apostrophe, then the quotes for its comma.
  // Negative amounts, as in the income statement, keep a bare minus.
  EXPECT_EQ(b.written("export_balance_sheet_csv", {{"as_of_date", "2025-12-31"}}, "n.csv"),
            "Neraca\nPer: 2025-12-31\n\nKode,Nama Akun,Tipe,Saldo\n"
            "1-1000,\"Kas, \"\"Besar\"\"\",asset,110.00\n"
            "2-2000,\"'-Modal, lama\",liability,10.00\n"
            "3-1000,'=HYPERLINK(1),equity,100.00\n");
}

TEST(ExportCsv, FileErrorsLeaveNothingBehind) {
  ExportBook b;
  b.sample();
  // The folder in this path does not exist, so the export cannot create its file there.
  const std::string missing = (b.app.user_dir() / "tidak-ada" / "x.csv").string();
  for (const char* command : {"export_income_statement_csv", "export_trial_balance_csv", "export_cash_flow_csv"}) {
    auto out = b.csv(command, {{"start_date", "2025-01-01"}, {"end_date", "2025-01-31"}, {"file_path", missing}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "No such file or directory (os error 2)");
  }
  // An existing file in a folder that cannot be written keeps its content.
  const fs::path locked = b.app.user_dir() / "terkunci";
  fs::create_directory(locked);
  { std::ofstream(locked / "n.csv") << "lama"; }
  ::chmod(locked.c_str(), 0555);
  // The mode alone does not stop a user such as root, for whom the write would succeed. The check
  // asks whether the folder is really closed and leaves this part out when it is not.
  if (::access(locked.c_str(), W_OK) != 0) {
    auto out = b.csv("export_balance_sheet_csv", {{"as_of_date", "2025-12-31"}, {"file_path", (locked / "n.csv").string()}});
    EXPECT_EQ(out.text, "Permission denied (os error 13)");
    EXPECT_EQ(read_file(locked / "n.csv"), "lama");
  }
  ::chmod(locked.c_str(), 0755);
  // The locked folder made by this test is the only entry left, so none of the failed exports
  // created a file beside it.
  EXPECT_EQ(b.files(), std::vector<std::string>{"terkunci"});
}

TEST(ExportInput, OneDecoderForEveryRecord) {
  ReportBook b;
  struct Case {
    const char* name;
    const char* command;
    const char* args;
    const char* reason;
  };
  // The cases fix which error wins. Types are checked while keys are read and missing fields only
  // afterwards, so a null start_date is reported before the absent organization_id. Keys are taken
  // in byte order, not in the order written: organization_id comes before start_date, so the
  // integer 12 is reported and not the true. Arrays are accepted as positional input, and their
  // length must match.
  const Case cases[] = {
      {"empty_object", "export_trial_balance_csv", R"({"input":{}})", "missing field `organization_id`"},
      {"camel_case_ignored", "export_trial_balance_csv",
       R"({"input":{"organizationId":"o","start_date":"a","end_date":"b","file_path":"f"}})",
       "missing field `organization_id`"},
      {"missing_two_names_the_first", "export_cash_flow_csv", R"({"input":{"start_date":"a","end_date":"b"}})",
       "missing field `organization_id`"},
      {"wrong_type_before_missing", "export_income_statement_csv", R"({"input":{"start_date":null}})",
       "invalid type: null, expected a string"},
      {"keys_in_byte_order", "export_income_statement_csv",
       R"({"input":{"start_date":true,"organization_id":12,"end_date":"b","file_path":"f"}})",
       "invalid type: integer `12`, expected a string"},
      {"short_array", "export_trial_balance_csv", R"({"input":["a","b","c"]})",
       "invalid length 3, expected struct ExportTrialBalanceInput with 4 elements"},
      {"long_array", "export_report_pdf", R"({"input":["a","b","c","d","e","f","g"]})",
       "invalid length 7, expected fewer elements in array"},
      {"text_value", "export_income_statement_csv", R"({"input":"x"})",
       "invalid type: string \"x\", expected struct ExportIncomeStatementInput"},
      {"null_value", "export_report_pdf", R"({"input":null})", "invalid type: null, expected struct ExportPdfInput"},
      {"balance_sheet_two_values", "export_balance_sheet_csv", R"({"input":["a","b"]})",
       "invalid length 2, expected struct ExportBalanceSheetInput with 3 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments go in as raw text, so the handling of the JSON itself is part of the test.
    auto out = b.app.call(c.command, std::string(c.args));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "invalid args `input` for command `" + std::string(c.command) + "`: " + c.reason);
  }
  // With no input key at all the message is a different one, which names the key and not a field.
  EXPECT_EQ(b.app.call("export_cash_flow_csv", Json::object()).text,
            "invalid args `input` for command `export_cash_flow_csv`: command export_cash_flow_csv missing required "
            "key input");
  // The three-element array is a whole balance-sheet input; the extra key is ignored.
  const std::string path = (b.app.user_dir() / "c").string();
  // Values in an array are taken in the order organization, date, path.
  EXPECT_TRUE(b.app.call("export_balance_sheet_csv", Json{{"input", Json::array({b.org, "2025-01-31", path})}}).ok);
  EXPECT_TRUE(b.app.call("export_balance_sheet_csv",
                         Json{{"input",
                               {{"organization_id", b.org}, {"as_of_date", "2025-01-31"}, {"file_path", path}, {"foo", 1}}}})
                  .ok);
}

// --- PDF ---------------------------------------------------------------------

struct PdfBook : ExportBook {
  // Hands back the raw outcome so that failures can be examined. Unlike csv(), it builds the
  // complete input itself, and the dates default to January 2025.
  testing::CallOutcome pdf(const std::string& type, const std::string& name, const std::string& start = "2025-01-01",
                           const std::string& end = "2025-01-31") {
    return app.call("export_report_pdf", {{"input",
                                           {{"organization_id", org},
                                            {"report_type", type},
                                            {"start_date", start},
                                            {"end_date", end},
                                            {"file_path", file(name).string()},
                                            {"organization_name", "Toko Maju Jaya"}}}});
  }
  // Checks the reply and the file's leading "%PDF-" signature before extracting the text. The
  // extraction uses pdftotext, so callers have to test have_pdftotext() first.
  std::string text_of(const std::string& type, const std::string& name, const std::string& start = "2025-01-01",
                      const std::string& end = "2025-01-31") {
    auto out = pdf(type, name, start, end);
    EXPECT_TRUE(out.ok) << out.text;
    EXPECT_EQ(out.json(), file(name).string());
    EXPECT_EQ(read_file(file(name)).substr(0, 5), "%PDF-");
    return pdf_text(file(name));
  }
};

TEST(ExportPdf, HeaderFooterAndEveryBody) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  PdfBook b;
  b.sample();
  // The name is longer than the trial balance's column. The expected row further down stops after
  // 30 characters, at "Kantor P".
  b.sql("UPDATE accounts SET name = 'Beban Sewa Gudang Dan Kantor Pusat' WHERE code = '5-1001'");

  const std::string income = squeezed(b.text_of("income_statement", "laba.pdf"));
  // Sen are dropped, so 2500000.125 prints as 2.500.000, and the negative -50 becomes (50).
  for (const char* expected : {"Toko Maju Jaya", "Laporan Laba Rugi", "Periode: 2025-01-01 s/d 2025-01-31",
                               "Dicetak: 15/06/2025 08:30", "PENDAPATAN", "4-1000 Pendapatan Usaha 2.500.000",
                               "4-2000 Pendapatan Lainnya (50)", "Total Pendapatan 2.499.950", "BEBAN",
                               "Total Beban 250.000", "LABA BERSIH 2.249.950",
                               "Generated by Bukira · Lintoska × Quenalo"}) {
    EXPECT_NE(income.find(expected), std::string::npos) << expected << "\n" << income;
  }

  const std::string trial = squeezed(b.text_of("trial_balance", "saldo.pdf"));
  for (const char* expected : {"Neraca Saldo", "Kode Nama Akun Debit (Rp) Kredit (Rp)",
                               "5-1001 Beban Sewa Gudang Dan Kantor P 250.000 -", "TOTAL", "Status: SEIMBANG"}) {
    EXPECT_NE(trial.find(expected), std::string::npos) << expected << "\n" << trial;
  }

  const std::string cash = squeezed(b.text_of("cash_flow", "kas.pdf"));
  // The book has no entries before January, so the opening cash is a dash and not a 0.
  for (const char* expected : {"ARUS KAS OPERASIONAL", "Laba bersih 2.249.950",
                               "Perubahan piutang usaha (1.000.000)", "ARUS KAS PENDANAAN",
                               "Setoran/penarikan modal 10.000.000", "Kas Awal Periode -",
                               "Kas Akhir Periode 11.249.950"}) {
    EXPECT_NE(cash.find(expected), std::string::npos) << expected << "\n" << cash;
  }

  // Report types are matched with their case. "Cash_Flow" is not a known type, and the export
  // still succeeds with a page that has a general title and a line saying no data is available.
  // The line break after "Laporan" makes sure the title is that word alone.
  const std::string other = squeezed(b.text_of("Cash_Flow", "lain.pdf"));
  EXPECT_NE(other.find("Laporan\n"), std::string::npos) << other;
  EXPECT_NE(other.find("Data laporan tidak tersedia."), std::string::npos);
}

// Regression: the PDF signed revenue but not expense, so a month with a
// refund of last month's rent printed a profit of its own.
TEST(ExportPdf, IncomeStatementSignsEveryAccountOnItsOwnSide) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  PdfBook b;
  // Expected for February: revenue is 5000000 - 300000 = 4700000, and the expense is -200000
  // because the refund is a credit. The result is 4700000 + 200000 = 4900000. Taking the refund as
  // a positive expense would give 4500000.
  b.pair("2025-01-10", "5-1001", "1-1000", 1000000);  // January's rent
  b.pair("2025-02-05", "1-1000", "4-1000", 5000000);  // a cash sale
  b.pair("2025-02-12", "1-1000", "5-1001", 200000);   // the landlord refunds part of the rent
  b.pair("2025-02-20", "4-2000", "1-1000", 300000);   // other income paid back
  const std::string text = squeezed(b.text_of("income_statement", "laba.pdf", "2025-02-01", "2025-02-28"));
  for (const char* expected : {"4-1000 Pendapatan Usaha 5.000.000", "4-2000 Pendapatan Lainnya (300.000)",
                               "Total Pendapatan 4.700.000", "5-1001 Beban Sewa (200.000)", "Total Beban (200.000)",
                               "LABA BERSIH 4.900.000"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // January alone: the rent, and a loss in parentheses.
  const std::string january = squeezed(b.text_of("income_statement", "januari.pdf", "2025-01-01", "2025-01-31"));
  // The label changes with the sign: a negative result is headed as a loss.
  EXPECT_NE(january.find("RUGI BERSIH (1.000.000)"), std::string::npos) << january;
}

// The figure a PDF prints for a CSV amount ("-1000.00"): its whole rupiah,
// grouped by ".", in parentheses when negative, "-" for nothing.
std::string pdf_figure(const std::string& csv) {
  // For "-1000.00" the sign is cut off and the text up to the decimal point is kept, giving
  // "1000", then "1.000" and finally "(1.000)".
  const bool negative = csv.starts_with("-");
  std::string whole = csv.substr(negative ? 1 : 0, csv.find('.') - (negative ? 1 : 0));
  // Only an exact zero becomes a dash. An amount of 0.01 also has "0" before the point but prints
  // as "0".
  if (whole == "0" && csv.substr(csv.find('.')) == ".00") return "-";
  // Works from the right end, so a dot already inserted does not shift the places still to come:
  // 1234567 becomes 1234.567 and then 1.234.567.
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ".");
  return negative ? "(" + whole + ")" : whole;
}

// Empty parts in the middle are kept, which holds the columns of ",Total Beban,,250000.00" in
// place. An empty part after the last mark is dropped. Quotes have no meaning here, so fields must
// not contain the mark.
std::vector<std::string> split(const std::string& text, char mark) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, mark);) parts.push_back(part);
  return parts;
}

// What follows `start` on the PDF's line that begins with it; none without one.
std::optional<std::string> pdf_line(const std::string& pdf, const std::string& start) {
  for (const auto& line : split(pdf, '\n')) {
    // The space after the label stops it from matching in the middle of a longer word. The first
    // line that fits is the one used.
    if (line.starts_with(start + " ")) return line.substr(start.size() + 1);
  }
  return std::nullopt;
}

// Regression: the PDF cut a figure to its rupiah toward zero, so a sum of
// whole sen that binary arithmetic left a hair below a rupiah (100,10 +
// 200,20 + 300,30 + 399,40 is 999.9999999999999) printed a rupiah less than
// the screen and the CSV. Every figure the CSV files print of a book of
// fractional prices, the PDF prints to the rupiah.
TEST(ExportPdf, PrintsEveryFigureOfItsCsvOfABookWithFractionalPrices) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  testing::FractionalBook b;
  // Runs one export and returns its path. The two helpers below read that file, one as bytes and
  // one as extracted text.
  auto exported = [&](const std::string& command, Json input, const std::string& name) {
    input["organization_id"] = b.org;
    input["file_path"] = (b.app.user_dir() / name).string();
    b.app.ok(command, {{"input", input}});
    return b.app.user_dir() / name;
  };
  auto csv = [&](const std::string& command, const Json& input, const std::string& name) {
    return read_file(exported(command, input, name));
  };
  auto pdf = [&](const std::string& type, const std::string& start, const std::string& end) {
    return squeezed(pdf_text(exported("export_report_pdf",
                                      {{"report_type", type},
                                       {"start_date", start},
                                       {"end_date", end},
                                       {"organization_name", "Toko Kain"}},
                                      type + ".pdf")));
  };
  // Each CSV row with figures, by its label (an account's code and name, or
  // the row's text, as the PDF names it), against the PDF's row of it.
  auto expect_rows = [&](const std::string& written, const std::string& printed,
                         const std::map<std::string, std::string>& renamed = {}) {
    int rows = 0;
    for (const auto& row : split(written, '\n')) {
      const auto fields = split(row, ',');
      // Leaves out the title, the period and blank lines, which have fewer than three fields, and
      // the column heads, whose last field is not a number. The size is tested first because
      // back() on an empty list is undefined.
      if (fields.size() < 3 || fields.back().find_first_not_of("-0123456789.") != std::string::npos) continue;
      // An account row is recognised by a code like "4-1000": six characters with a dash in second
      // place. Other rows carry their text in the second field, behind an empty field or a section
      // name.
      const bool account = fields[0].size() == 6 && fields[0][1] == '-';
      std::string label = account ? fields[0] + " " + fields[1] : fields[1];
      // Some rows have a different wording in the PDF, and the map gives the PDF's label for the
      // CSV's.
      if (renamed.contains(label)) label = renamed.at(label);
      std::string figures;
      // Figures start after code, name and type on an account row, and after the label on others.
      // A trial balance row has two, which are joined with a space as the PDF prints them:
      // "0.00,250050.00" becomes "- 250.050".
      for (size_t i = account ? 3 : 2; i < fields.size(); ++i) {
        if (!fields[i].empty()) figures += (figures.empty() ? "" : " ") + pdf_figure(fields[i]);
      }
      // A row missing from the PDF yields no value, which differs from any text and so fails here.
      EXPECT_EQ(pdf_line(printed, label), figures) << row << "\n" << printed;
      ++rows;
    }
    // Guards against a comparison that passes because the filter above left nothing to compare.
    EXPECT_GT(rows, 3) << written;
  };

  const Json march = {{"start_date", "2025-03-01"}, {"end_date", "2025-03-31"}};
  const std::string income = csv("export_income_statement_csv", march, "laba.csv");
  // Confirms that the book really contains the delicate sum. Without this figure the comparison
  // would prove little about the rounding.
  ASSERT_NE(income.find("5-1002,Beban Listrik,expense,1000.00"), std::string::npos) << income;
  // March ends in a loss, so the PDF heads its result with the other label.
  expect_rows(income, pdf("income_statement", "2025-03-01", "2025-03-31"), {{"Laba Bersih", "RUGI BERSIH"}});
  expect_rows(csv("export_cash_flow_csv", march, "kas.csv"), pdf("cash_flow", "2025-03-01", "2025-03-31"),
              {{"Total Operasional", "Total Arus Kas Operasional"},
               {"Total Investasi", "Total Arus Kas Investasi"},
               {"Total Pendanaan", "Total Arus Kas Pendanaan"}});
  const Json year = {{"start_date", "2025-01-01"}, {"end_date", "2025-12-31"}};
  expect_rows(csv("export_trial_balance_csv", year, "saldo.csv"), pdf("trial_balance", "2025-01-01", "2025-12-31"));
  expect_rows(csv("export_balance_sheet_csv", {{"as_of_date", "2025-12-31"}}, "neraca.csv"),
              pdf("balance_sheet", "2025-01-01", "2025-12-31"));
}

TEST(ExportPdf, BalanceSheetSection) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  PdfBook b;
  b.pair("2025-01-02", "1-1000", "3-1000", 10000000);
  b.pair("2025-01-03", "1-2000", "2-2000", 5000000);
  b.pair("2025-01-04", "2-2000", "1-1000", 6000000);  // the loan driven to a debit balance
  b.pair("2025-01-05", "5-1000", "1-2000", 1500000);
  b.pair("2025-02-05", "1-1000", "4-1000", 77777);     // after the end date
  // The start date lies after the end on purpose: a balance sheet depends on the end date alone.
  // The figures are cash 10000000 - 6000000, bank 5000000 - 1500000 and a loan of 5000000 -
  // 6000000 = -1000000. Liabilities of -1000000, equity of 10000000 and the loss of 1500000 then
  // meet the assets at 7500000.
  const std::string text = squeezed(b.text_of("balance_sheet", "neraca.pdf", "2025-09-09", "2025-01-31"));
  for (const char* expected : {"Neraca", "ASET", "Kode Nama Akun Saldo (Rp)", "1-1000 Kas 4.000.000",
                               "1-2000 Bank 3.500.000", "Total Aset 7.500.000", "LIABILITAS",
                               "2-2000 Utang Bank (1.000.000)", "Total Liabilitas (1.000.000)", "EKUITAS",
                               "3-1000 Modal Pemilik 10.000.000", "Total Ekuitas 10.000.000",
                               "Rugi Berjalan : (1.500.000)", "TOTAL ASET 7.500.000",
                               "TOTAL LIABILITAS + EKUITAS 7.500.000"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// Regression: the balance-sheet files stated liability and equity balances
// without their sign, so after a closed loss year the PDF's "TOTAL
// LIABILITAS + EKUITAS" exceeded "TOTAL ASET" by twice the loss, and the CSV
// showed the loss as retained earnings; a payable paid in advance the same.
TEST(ExportBalanceSheet, FilesStateTheScreensSignsAfterAClosedLossYearAndAPayablePaidInAdvance) {
  // Kept as a flag rather than a skip, so the screen and the CSV are compared even without the
  // tool.
  const bool pdf = have_pdftotext();
  PdfBook b;
  b.pair("2024-01-02", "1-1000", "3-1000", 10000000, "Setoran modal");
  b.pair("2024-03-01", "5-1001", "1-1000", 3000000, "Sewa toko setahun");
  b.pair("2024-05-01", "1-1000", "4-1000", 1000000, "Penjualan tunai");
  // Closes 2024 with revenue of 1000000 against rent of 3000000, which leaves retained earnings at
  // -2000000.
  b.app.ok("generate_annual_closing_entry", {{"organizationId", b.org}, {"fiscalYear", 2024}});
  b.pair("2025-01-10", "2-1000", "1-1000", 1500000, "Uang muka ke pemasok");
  // The supplier's bill of 500000 uses up part of the 1500000 paid ahead, so the payable stands at
  // -1000000.
  b.pair("2025-01-20", "5-2000", "2-1000", 500000, "Tagihan pemasok");
  b.pair("2025-02-01", "1-1000", "4-1000", 200000, "Penjualan tunai");

  struct Case {
    const char* as_of;
    const char* csv_lines;                  // after the head lines
    std::vector<const char*> pdf_lines;     // the PDF's rows, squeezed
  };
  // The three dates show the closed year alone, then an open loss with the prepaid payable, then
  // that loss reduced by a sale. On 2025-01-31 the sides meet at -1000000 + 8000000 - 500000 =
  // 6500000. In February both the cash and the result improve by 200000, giving 6700000.
  const Case cases[] = {
      {"2024-12-31",
       "1-1000,Kas,asset,8000000.00\n3-1000,Modal Pemilik,equity,10000000.00\n"
       "3-2000,Laba Ditahan,equity,-2000000.00\n",
       {"3-2000 Laba Ditahan (2.000.000)", "Total Ekuitas 8.000.000", "TOTAL ASET 8.000.000",
        "TOTAL LIABILITAS + EKUITAS 8.000.000"}},
      {"2025-01-31",
       "1-1000,Kas,asset,6500000.00\n2-1000,Utang Usaha,liability,-1000000.00\n"
       "3-1000,Modal Pemilik,equity,10000000.00\n3-2000,Laba Ditahan,equity,-2000000.00\n",
       {"2-1000 Utang Usaha (1.000.000)", "Total Liabilitas (1.000.000)", "3-2000 Laba Ditahan (2.000.000)",
        "Total Ekuitas 8.000.000", "Rugi Berjalan : (500.000)", "TOTAL ASET 6.500.000",
        "TOTAL LIABILITAS + EKUITAS 6.500.000"}},
      {"2025-02-28",
       "1-1000,Kas,asset,6700000.00\n2-1000,Utang Usaha,liability,-1000000.00\n"
       "3-1000,Modal Pemilik,equity,10000000.00\n3-2000,Laba Ditahan,equity,-2000000.00\n",
       {"Rugi Berjalan : (300.000)", "TOTAL ASET 6.700.000", "TOTAL LIABILITAS + EKUITAS 6.700.000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.as_of);
    // The screen balances, and states each balance as the files do.
    const Json screen = b.report("generate_balance_sheet", {{"asOfDate", c.as_of}});
    // On screen the equity total already includes the current result, while the PDF prints it on a
    // line of its own below the equity total.
    EXPECT_EQ(screen["total_assets"].get<double>(),
              screen["total_liabilities"].get<double>() + screen["total_equity"].get<double>());
    // The same file name is used for each date, so every export also has to replace the file from
    // the round before.
    EXPECT_EQ(b.written("export_balance_sheet_csv", {{"as_of_date", c.as_of}}, "neraca.csv"),
              std::string("Neraca\nPer: ") + c.as_of + "\n\nKode,Nama Akun,Tipe,Saldo\n" + c.csv_lines);
    if (!pdf) continue;
    const std::string text = squeezed(b.text_of("balance_sheet", "neraca.pdf", "2024-01-01", c.as_of));
    for (const char* expected : c.pdf_lines) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// The current earnings are in the closing total whatever their size, as on
// the screen, and a sen of them has its line, as on the screen: a sen of
// revenue with nothing else leaves both totals alike.
TEST(ExportPdf, ClosingTotalsAgreeWhenTheResultIsASen) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  PdfBook b;
  b.pair("2025-01-05", "1-1000", "4-1000", 0.01);
  const std::string text = squeezed(b.text_of("balance_sheet", "neraca.pdf", "2025-01-01", "2025-01-31"));
  // Shown as 0 and not as a dash, because the amount is a sen and not nothing. The line break at
  // the end makes sure no further digits follow.
  EXPECT_NE(text.find("Laba Berjalan : 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL ASET 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL LIABILITAS + EKUITAS 0\n"), std::string::npos) << text;
}

TEST(ExportPdf, RenderErrorWritesNothing) {
  PdfBook b;
  // The name leads into a folder that does not exist. Only the outcome is examined, so this test
  // runs without pdftotext.
  auto out = b.pdf("trial_balance", "tidak-ada/x.pdf");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "PDF render error: No such file or directory (os error 2)");
  // The failed export must leave neither a partial PDF nor a new folder in the app's directory.
  EXPECT_TRUE(b.files().empty());
}

}  // namespace
}  // namespace bukira
