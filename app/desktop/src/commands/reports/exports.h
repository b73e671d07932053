#pragma once
// The report files an owner hands to a bank or a tax consultant: four CSV
// exports and the PDF export. Each reads the ledger by the conventions of
// report_ledger.h, holds the database lock until its file is written, and
// replies with the path it wrote. A file is written whole or not at all.

#include <string>
#include <string_view>
#include <tuple>

#include "core/result.h"
#include "db/db_state.h"
#include "export/pdf_layout.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

// The input records: every field text and required; object members are read
// in ascending byte order of their keys.

// The export of a report over a period; the income statement, trial balance
// and cash flow commands each read it under their own record name.
template <command::FixedString Name>
struct PeriodExportInput {
  std::string organization_id;
  std::string start_date;
  std::string end_date;
  std::string file_path;

  static constexpr std::string_view record_name = Name.view();
  static constexpr bool keys_in_byte_order = true;
  static constexpr auto fields() {
    using R = PeriodExportInput;
    return std::tuple{field("organization_id", &R::organization_id), field("start_date", &R::start_date),
                      field("end_date", &R::end_date), field("file_path", &R::file_path)};
  }
};

using ExportIncomeStatementInput = PeriodExportInput<"ExportIncomeStatementInput">;
using ExportTrialBalanceInput = PeriodExportInput<"ExportTrialBalanceInput">;
using ExportCashFlowInput = PeriodExportInput<"ExportCashFlowInput">;

struct ExportBalanceSheetInput {
  std::string organization_id;
  std::string as_of_date;
  std::string file_path;

  static constexpr std::string_view record_name = "ExportBalanceSheetInput";
  static constexpr bool keys_in_byte_order = true;
  static constexpr auto fields() {
    using R = ExportBalanceSheetInput;
    return std::tuple{field("organization_id", &R::organization_id), field("as_of_date", &R::as_of_date),
                      field("file_path", &R::file_path)};
  }
};

struct ExportPdfInput {
  std::string organization_id;
  std::string report_type;  // "income_statement", "balance_sheet", "trial_balance" or "cash_flow"
  std::string start_date;
  std::string end_date;
  std::string file_path;
  std::string organization_name;

  static constexpr std::string_view record_name = "ExportPdfInput";
  static constexpr bool keys_in_byte_order = true;
  static constexpr auto fields() {
    using R = ExportPdfInput;
    return std::tuple{field("organization_id", &R::organization_id), field("report_type", &R::report_type),
                      field("start_date", &R::start_date),           field("end_date", &R::end_date),
                      field("file_path", &R::file_path),             field("organization_name", &R::organization_name)};
  }
};

// Revenue and expense accounts of the period in one list by code, each signed
// on its own side, with the three totals; the annual closing entry left out.
Result<std::string> export_income_statement_csv(db::DbState& db, ExportIncomeStatementInput input);
// Asset, liability and equity balances up to the date, each signed on its
// account's own side as the screen shows it (a retained loss negative),
// without totals or the current earnings.
Result<std::string> export_balance_sheet_csv(db::DbState& db, ExportBalanceSheetInput input);
// Every account's movement of the period in a debit or a credit column.
Result<std::string> export_trial_balance_csv(db::DbState& db, ExportTrialBalanceInput input);
// The indirect-method cash flow of cash_flow_statement.h, in three sections.
Result<std::string> export_cash_flow_csv(db::DbState& db, ExportCashFlowInput input);
// One report as an A4 PDF; "Font error: …" without the fonts, "PDF render
// error: …" when the pages cannot be laid out or written.
Result<std::string> export_report_pdf(db::DbState& db, ExportPdfInput input);

// The balance-sheet body of the PDF: three titled account tables, the
// current-period result and the closing totals, up to `input.end_date`,
// with the screen's signs and totals.
Result<void> add_balance_sheet_section(db::Connection& conn, const ExportPdfInput& input, pdf::Document& doc,
                                       pdf::TextStyle header, pdf::TextStyle body);

}  // namespace bukira::commands
