/*
 * Writes the income statement, balance sheet, trial balance and cash flow to a file, as CSV or as
 * PDF. Each export checks its dates, takes the database through lock_for_export, reads its figures
 * and returns the path once the file is written. The CSV exports fill a CsvDocument and end in
 * saved; export_report_pdf chooses a body function by report type and lets it add tables to the
 * document it has opened. Writing comes last, so an export that fails on a read has not touched
 * its target file.
 */
#include "commands/reports/exports.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "commands/reports/cash_flow_statement.h"
#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "core/file_paths.h"
#include "core/money.h"
#include "core/report_number.h"
#include "export/csv.h"

namespace bukira::commands {

namespace lr = ledger_read;
using exports::amount;
using exports::CsvDocument;
using exports::text;

namespace {

// The database lock for an export to `file_path`. The folder of the books
// (the database with its -wal and -shm files) is never an export's target,
// however the path reaches it.
Result<db::Db> lock_for_export(db::DbState& state, const std::string& file_path) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // Tested before any figure is read, and on refusal the lock is released as db goes out of scope.
  if (lies_within(file_path, state.book_folder())) return Error{std::string(kDataFolderRefused)};
  return db;
}

// --- CSV ---------------------------------------------------------------------

Result<std::string> saved(const CsvDocument& csv, std::string file_path) {
  // The path is handed back only after the save succeeded, so a caller that gets a path has a
  // written file.
  BUKIRA_TRY(csv.save(file_path));
  return file_path;
}

// --- PDF ---------------------------------------------------------------------

constexpr pdf::TextStyle kOrganisationStyle{14, true};
constexpr pdf::TextStyle kTitleStyle{11, true};
constexpr pdf::TextStyle kInfoStyle{9, false};
constexpr pdf::TextStyle kHeadingStyle{9, true};
constexpr pdf::TextStyle kHeaderStyle{8, true};
constexpr pdf::TextStyle kCellStyle{8, false};
constexpr pdf::TextStyle kResultStyle{10, true};
constexpr pdf::TextStyle kFooterStyle{7, false};
// Serves only the notice printed for an unknown report type.
constexpr pdf::TextStyle kDefaultStyle{12, false};

pdf::Paragraph cell(std::string value, pdf::TextStyle style) { return {std::move(value), style}; }
pdf::Paragraph money(double value, pdf::TextStyle style) { return {format_report_amount(value), style}; }

// Rows always match their tables here; a refusal is passed on as it is.
#define BUKIRA_ROW(table, ...) BUKIRA_TRY((table).add_row({__VA_ARGS__}))

// The longest beginning of at most `limit` bytes that ends on a character boundary.
std::string shorten_utf8(const std::string& name, size_t limit) {
  // The limit counts bytes, not characters. Past this line the name is longer than the limit, so
  // name[end] is a valid read.
  if (name.size() <= limit) return name;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the first
  // byte left out starts one. With a limit of 30 and a two-byte character in bytes 29 and 30, the
  // cut moves from 30 to 29 and the whole character goes.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Day, month, year, hour and minute, each padded to a fixed width. Seconds are cut off, not
// rounded: 14:07:59 prints as 14:07.
std::string printed_at(const Clock& clock) {
  using namespace std::chrono;
  const auto now = floor<minutes>(clock.now());
  const auto day = floor<days>(now);
  const year_month_day ymd{day};
  // The time since the start of the day; both values are floored, so it is never negative.
  const hh_mm_ss hms{now - day};
  return zero_padded(static_cast<unsigned>(ymd.day()), 2) + "/" + zero_padded(static_cast<unsigned>(ymd.month()), 2) +
         "/" + zero_padded(static_cast<int>(ymd.year()), 4) + " " + zero_padded(hms.hours().count(), 2) + ":" +
         zero_padded(hms.minutes().count(), 2);
}

// Prints revenue, expenses and the result from one read, so the three tables cannot disagree about
// the ledger's state.
Result<void> income_statement_body(db::Connection& conn, const ExportPdfInput& input, pdf::Document& doc,
                                   pdf::TextStyle header, pdf::TextStyle body) {
  BUKIRA_TRY_ASSIGN(auto income, lr::income_of(conn, input.organization_id,
                                               lr::DateRange::period(input.start_date, input.end_date),
                                               lr::ClosingEntry::left_out));
  // An amount moved against its account's side prints in parentheses.
  auto section = [&](const char* heading, bool revenue, const char* total_label, double total) -> Result<void> {
    doc.paragraph(heading, kHeadingStyle);
    doc.gap(0.3);
    pdf::Table table({2, 6, 3});
    BUKIRA_ROW(table, cell("Kode", header), cell("Nama Akun", header), cell("Jumlah (Rp)", header));
    for (const auto& account : income.accounts) {
      // Both sections walk the same list, and each keeps only its own side.
      if (account.is_revenue() != revenue) continue;
      BUKIRA_ROW(table, cell(account.code, body), cell(account.name, body), money(account.amount, body));
    }
    // The total comes from the reader and is not summed from the rows above, so it is the same
    // figure that net() works with.
    BUKIRA_ROW(table, cell("", header), cell(total_label, header), money(total, header));
    doc.table(std::move(table));
    return {};
  };
  BUKIRA_TRY(section("PENDAPATAN", true, "Total Pendapatan", income.revenue));
  doc.gap(0.8);
  BUKIRA_TRY(section("BEBAN", false, "Total Beban", income.expense));
  doc.gap(0.8);
  const double result = income.net();
  pdf::Table summary({8, 3});
  // A result of exactly 0 takes the profit label.
  BUKIRA_ROW(summary, cell(result >= 0 ? "LABA BERSIH" : "RUGI BERSIH", kResultStyle), money(result, kResultStyle));
  doc.table(std::move(summary));
  return {};
}

// Prints the net movement of every account that moved in the period, on its debit or credit side,
// and closes with a line telling whether the two totals agree. The closing entry is counted here,
// unlike in the income statement.
Result<void> trial_balance_body(db::Connection& conn, const ExportPdfInput& input, pdf::Document& doc,
                                pdf::TextStyle header, pdf::TextStyle body) {
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(conn, input.organization_id, lr::kAllTypes,
                                                     lr::DateRange::period(input.start_date, input.end_date),
                                                     lr::ClosingEntry::counted));
  pdf::Table table({2, 5, 3, 3});
  BUKIRA_ROW(table, cell("Kode", header), cell("Nama Akun", header), cell("Debit (Rp)", header),
             cell("Kredit (Rp)", header));
  double total_debit = 0;
  double total_credit = 0;
  for (const auto& row : rows) {
    // An account with equal debits and credits keeps its row; only one without movement is left
    // out.
    if (row.totals.debit == 0 && row.totals.credit == 0) continue;
    // Debits of 300 and credits of 800 give -500, which prints as 500 in the credit column and 0
    // in the debit column.
    const double net = row.totals.debit - row.totals.credit;
    const double debit = net > 0 ? net : 0.0;
    const double credit = net <= 0 ? -net : 0.0;
    total_debit += debit;
    total_credit += credit;
    // Only the PDF cuts the name, to 30 bytes; the CSV export writes it whole.
    BUKIRA_ROW(table, cell(row.code, body), cell(shorten_utf8(row.name, 30), body), money(debit, body),
               money(credit, body));
  }
  BUKIRA_ROW(table, cell("", header), cell("TOTAL", header), money(total_debit, header), money(total_credit, header));
  doc.table(std::move(table));
  doc.gap(0.5);
  // Compared to the sen and not exactly, because sums of doubles can differ by a tiny remainder
  // even when the books balance.
  doc.paragraph(differ_to_the_sen(total_debit, total_credit) ? "Status: TIDAK SEIMBANG" : "Status: SEIMBANG", header);
  return {};
}

// One section of the cash flow as a framed table: its heading, its rows and
// its total; the operating section opens with net income.
Result<void> cash_flow_table(pdf::Document& doc, const char* heading, const std::optional<double>& net_income,
                             const CashFlowSection& section, const char* total_label, pdf::TextStyle header,
                             pdf::TextStyle body) {
  doc.paragraph(heading, kHeadingStyle);
  doc.gap(0.3);
  pdf::Table table({7, 3});
  BUKIRA_ROW(table, cell("Keterangan", header), cell("Jumlah (Rp)", header));
  // The operating total already contains net income, so without this row the printed rows would
  // not add up to it. The other sections pass no value and get no such row.
  if (net_income) BUKIRA_ROW(table, cell("Laba bersih", body), money(*net_income, body));
  for (const auto& row : section.rows) BUKIRA_ROW(table, cell(std::string(row.label), body), money(row.amount, body));
  BUKIRA_ROW(table, cell(total_label, header), money(section.total, header));
  doc.table(std::move(table));
  return {};
}

// Prints the three sections and then the way from opening to closing cash. A figure whose query
// fails counts as 0 and the PDF is still made, whereas the CSV export of the same statement fails.
Result<void> cash_flow_body(db::Connection& conn, const ExportPdfInput& input, pdf::Document& doc,
                            pdf::TextStyle header, pdf::TextStyle body) {
  BUKIRA_TRY_ASSIGN(auto f, indirect_cash_flow(conn, input.organization_id, input.start_date, input.end_date,
                                               OnQueryFailure::zero));
  BUKIRA_TRY(cash_flow_table(doc, "ARUS KAS OPERASIONAL", f.net_income, f.operating, "Total Arus Kas Operasional",
                             header, body));
  doc.gap(0.8);
  BUKIRA_TRY(cash_flow_table(doc, "ARUS KAS INVESTASI", std::nullopt, f.investing, "Total Arus Kas Investasi", header,
                             body));
  doc.gap(0.8);
  BUKIRA_TRY(cash_flow_table(doc, "ARUS KAS PENDANAAN", std::nullopt, f.financing, "Total Arus Kas Pendanaan", header,
                             body));
  doc.gap(0.8);
  pdf::Table summary({7, 3});
  // The sum of the three section totals; together with the opening cash below it gives the closing
  // cash.
  BUKIRA_ROW(summary, cell("Kenaikan (Penurunan) Kas Bersih", kResultStyle), money(f.net_change, kResultStyle));
  BUKIRA_ROW(summary, cell("Kas Awal Periode", body), money(f.opening_cash, body));
  BUKIRA_ROW(summary, cell("Kas Akhir Periode", kResultStyle), money(f.closing_cash, kResultStyle));
  doc.table(std::move(summary));
  return {};
}

// A row reduced to what the table prints, so that one function can lay out assets, liabilities and
// equity alike.
struct PdfAccountLine {
  std::string code;
  std::string name;
  double amount = 0;
};

// Prints one group of accounts with its total and returns that total, so the closing table of the
// balance sheet builds on the sums printed here. Without lines it prints a total of 0.
Result<double> add_account_table_section(pdf::Document& doc, const char* title,
                                         const std::vector<PdfAccountLine>& lines, const char* total_label,
                                         pdf::TextStyle title_style, pdf::TextStyle header, pdf::TextStyle body) {
  doc.paragraph(title, title_style);
  doc.gap(0.3);
  pdf::Table table({2, 6, 3});
  BUKIRA_ROW(table, cell("Kode", header), cell("Nama Akun", header), cell("Saldo (Rp)", header));
  double total = 0;
  for (const auto& line : lines) {
    total += line.amount;
    BUKIRA_ROW(table, cell(line.code, body), cell(line.name, body), money(line.amount, body));
  }
  BUKIRA_ROW(table, cell("", header), cell(total_label, header), money(total, header));
  doc.table(std::move(table));
  doc.gap(0.6);
  return total;
}

}  // namespace

// Prints the balances as of end_date. The equity table holds the equity accounts alone; the
// current earnings follow below it and join only in the closing total.
Result<void> add_balance_sheet_section(db::Connection& conn, const ExportPdfInput& input, pdf::Document& doc,
                                       pdf::TextStyle header, pdf::TextStyle body) {
  // Balances accumulate from the beginning of the books, so start_date plays no part in the
  // figures.
  BUKIRA_TRY_ASSIGN(const auto sheet, lr::balance_sheet_of(conn, input.organization_id, input.end_date));
  auto lines = [](const std::vector<lr::BalanceAccount>& accounts) {
    std::vector<PdfAccountLine> out;
    out.reserve(accounts.size());
    for (const auto& a : accounts) out.push_back({a.code, a.name, a.balance});
    return out;
  };
  constexpr pdf::TextStyle kSectionTitle{9, true};
  BUKIRA_TRY_ASSIGN(double a, add_account_table_section(doc, "ASET", lines(sheet.assets), "Total Aset",
                                                        kSectionTitle, header, body));
  BUKIRA_TRY_ASSIGN(double l, add_account_table_section(doc, "LIABILITAS", lines(sheet.liabilities),
                                                        "Total Liabilitas", kSectionTitle, header, body));
  BUKIRA_TRY_ASSIGN(double e, add_account_table_section(doc, "EKUITAS", lines(sheet.equity), "Total Ekuitas",
                                                        kSectionTitle, header, body));
  // As on the screen: the current earnings are in the closing total whatever
  // their size, so the two closing totals agree whenever the screen's do; a
  // line of their own from a sen on.
  const double k = sheet.current_earnings;
  if (differ_to_the_sen(k, 0)) {
    doc.paragraph(std::string("  ") + (k >= 0 ? "Laba Berjalan" : "Rugi Berjalan") + " : " + format_report_amount(k),
                  body);
  }
  doc.gap(0.5);
  constexpr pdf::TextStyle kClosing{10, true};
  pdf::Table closing({8, 3});
  BUKIRA_ROW(closing, cell("TOTAL ASET", kClosing), money(a, kClosing));
  // With liabilities of 400, equity of 500 and current earnings of 100 this gives 1000, to be
  // matched by the assets. Equity and earnings are added first, as generate_balance_sheet does for
  // total_equity; another order could round differently.
  BUKIRA_ROW(closing, cell("TOTAL LIABILITAS + EKUITAS", kClosing), money(l + (e + k), kClosing));
  doc.table(std::move(closing));
  return {};
}

// Writes the accounts in a single list with their type in a column, where the PDF has two tables,
// and puts the three totals after a blank line.
Result<std::string> export_income_statement_csv(db::DbState& state, ExportIncomeStatementInput input) {
  // The dates are checked before the lock is taken, so a bad date fails without a read of the
  // books.
  BUKIRA_TRY(check_date(input.start_date));
  BUKIRA_TRY(check_date(input.end_date));
  BUKIRA_TRY_ASSIGN(auto db, lock_for_export(state, input.file_path));
  BUKIRA_TRY_ASSIGN(auto income, lr::income_of(db.conn(), input.organization_id,
                                               lr::DateRange::period(input.start_date, input.end_date),
                                               lr::ClosingEntry::left_out));
  CsvDocument csv;
  csv.row({text("Laporan Laba Rugi")});
  csv.row({text("Periode: " + input.start_date + " s/d " + input.end_date)});
  csv.blank_line();
  csv.row({text("Kode"), text("Nama Akun"), text("Tipe"), text("Jumlah")});
  for (const auto& account : income.accounts) {
    csv.row({text(account.code), text(account.name), text(account.type), amount(account.amount)});
  }
  csv.blank_line();
  csv.row({text(""), text("Total Pendapatan"), text(""), amount(income.revenue)});
  csv.row({text(""), text("Total Beban"), text(""), amount(income.expense)});
  // The label stays the same for a loss, which goes out as a negative figure.
  csv.row({text(""), text("Laba Bersih"), text(""), amount(income.net())});
  return saved(csv, std::move(input.file_path));
}

// Lists the accounts as of one date, in the order the sheet gives them, and adds no total rows.
Result<std::string> export_balance_sheet_csv(db::DbState& state, ExportBalanceSheetInput input) {
  BUKIRA_TRY(check_date(input.as_of_date));
  BUKIRA_TRY_ASSIGN(auto db, lock_for_export(state, input.file_path));
  BUKIRA_TRY_ASSIGN(const auto sheet, lr::balance_sheet_of(db.conn(), input.organization_id, input.as_of_date));
  CsvDocument csv;
  csv.row({text("Neraca")});
  csv.row({text("Per: " + input.as_of_date)});
  csv.blank_line();
  csv.row({text("Kode"), text("Nama Akun"), text("Tipe"), text("Saldo")});
  for (const auto& account : sheet.accounts()) {
    csv.row({text(account.code), text(account.name), text(account.type), amount(account.balance)});
  }
  return saved(csv, std::move(input.file_path));
}

// Starts directly with the column names, without the title and period lines of the other CSV
// exports, and writes no total row.
Result<std::string> export_trial_balance_csv(db::DbState& state, ExportTrialBalanceInput input) {
  BUKIRA_TRY(check_date(input.start_date));
  BUKIRA_TRY(check_date(input.end_date));
  BUKIRA_TRY_ASSIGN(auto db, lock_for_export(state, input.file_path));
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(db.conn(), input.organization_id, lr::kAllTypes,
                                                     lr::DateRange::period(input.start_date, input.end_date),
                                                     lr::ClosingEntry::counted));
  CsvDocument csv;
  csv.row({text("Kode"), text("Nama Akun"), text("Tipe"), text("Saldo Debit"), text("Saldo Kredit")});
  for (const auto& row : rows) {
    // The same rule as in the PDF: a row is left out only when both sides are 0, so the two files
    // list the same accounts.
    if (row.totals.debit == 0 && row.totals.credit == 0) continue;
    // One column gets the net and the other 0: debits of 900 and credits of 650 give 250 and 0.
    const double d = row.totals.debit - row.totals.credit;
    csv.row({text(row.code), text(row.name), text(row.type), amount(d > 0 ? d : 0.0), amount(d <= 0 ? -d : 0.0)});
  }
  return saved(csv, std::move(input.file_path));
}

// Any query that fails ends the export with an error, so no file is written with a figure that
// silently counts as 0.
Result<std::string> export_cash_flow_csv(db::DbState& state, ExportCashFlowInput input) {
  BUKIRA_TRY(check_date(input.start_date));
  BUKIRA_TRY(check_date(input.end_date));
  BUKIRA_TRY_ASSIGN(auto db, lock_for_export(state, input.file_path));
  BUKIRA_TRY_ASSIGN(auto f, indirect_cash_flow(db.conn(), input.organization_id, input.start_date, input.end_date,
                                               OnQueryFailure::fail));
  CsvDocument csv;
  csv.row({text("Laporan Arus Kas")});
  csv.row({text("Periode: " + input.start_date + " s/d " + input.end_date)});
  csv.blank_line();
  csv.row({text("Kategori"), text("Keterangan"), text("Jumlah")});
  // Net income opens the operating rows because the total of that section starts from it.
  csv.row({text("Operasional"), text("Laba bersih"), amount(f.net_income)});
  // Writes a section's rows, its total and a blank line. A section without rows still gets its
  // total, so the three totals are present in every file.
  auto section = [&csv](const char* category, const CashFlowSection& s, const char* total_label) {
    for (const auto& row : s.rows) csv.row({text(category), text(row.label), amount(row.amount)});
    csv.row({text(""), text(total_label), amount(s.total)});
    csv.blank_line();
  };
  section("Operasional", f.operating, "Total Operasional");
  section("Investasi", f.investing, "Total Investasi");
  section("Pendanaan", f.financing, "Total Pendanaan");
  csv.row({text(""), text("Kenaikan (Penurunan) Kas Bersih"), amount(f.net_change)});
  csv.row({text(""), text("Kas Awal Periode"), amount(f.opening_cash)});
  csv.row({text(""), text("Kas Akhir Periode"), amount(f.closing_cash)});
  return saved(csv, std::move(input.file_path));
}

// Sets up the page headings and the footer, and leaves the part between them to the body function
// of the report type.
Result<std::string> export_report_pdf(db::DbState& state, ExportPdfInput input) {
  BUKIRA_TRY(check_date(input.start_date));
  BUKIRA_TRY(check_date(input.end_date));
  BUKIRA_TRY_ASSIGN(auto db, lock_for_export(state, input.file_path));
  using Body = Result<void> (*)(db::Connection&, const ExportPdfInput&, pdf::Document&, pdf::TextStyle,
                                pdf::TextStyle);
  const char* title = "Laporan";
  // Stays null for an unknown report type, which is not an error: the file is still made, with the
  // general title and a notice in place of the tables.
  Body body = nullptr;
  if (input.report_type == "income_statement") {
    title = "Laporan Laba Rugi";
    body = income_statement_body;
  } else if (input.report_type == "balance_sheet") {
    title = "Neraca";
    body = add_balance_sheet_section;
  } else if (input.report_type == "trial_balance") {
    title = "Neraca Saldo";
    body = trial_balance_body;
  } else if (input.report_type == "cash_flow") {
    title = "Laporan Arus Kas";
    body = cash_flow_body;
  }

  // The fonts are needed to open the document at all, so a failure here ends the export before any
  // figure is read.
  auto fonts = pdf::FontFamily::find(pdf::report_font_folders());
  if (!fonts) return Error{"Font error: " + fonts.error().message};
  pdf::Document doc(std::move(*fonts), title);
  doc.paragraph(input.organization_name, kOrganisationStyle);
  doc.paragraph(title, kTitleStyle);
  doc.paragraph("Periode: " + input.start_date + " s/d " + input.end_date, kInfoStyle);
  doc.paragraph("Dicetak: " + printed_at(db.clock()), kInfoStyle);
  doc.gap(1);
  if (body) {
    // A failed body ends the export here, before the write, and the half-filled document is
    // dropped.
    BUKIRA_TRY(body(db.conn(), input, doc, kHeaderStyle, kCellStyle));
  } else {
    doc.paragraph("Data laporan tidak tersedia.", kDefaultStyle);
  }
  doc.gap(2);
  doc.paragraph("Generated by Bukira · Lintoska × Quenalo", kFooterStyle);
  // The only step that touches the target file; the prefix tells a failed write from a font or
  // database error.
  if (auto written = doc.write(input.file_path); !written) return Error{"PDF render error: " + written.error().message};
  // A member of a parameter is not moved on return by itself, so without std::move the path would
  // be copied.
  return std::move(input.file_path);
}

}  // namespace bukira::commands
