/*
 * Turns the figures of receivables or payables into lines of text, so that a test can compare them
 * as plain strings. `kind` becomes part of command names, JSON keys and table names, so it must be
 * exactly "invoice" or "bill". Amounts are added up as they come and rounded only when a line is
 * written.
 */
#include "support/document_figures.h"

#include <algorithm>
#include <cmath>

#include "reply/json.h"

namespace bukira::testing {

namespace {

// Rounds halves away from zero, and hides the hair binary sums leave: 999.9999999999999 reads
// 1000.
std::string rupiah(double value) { return std::to_string(std::llround(value)); }

std::string line(double dashboard, double open, double ledger) {
  return "dashboard " + rupiah(dashboard) + " open " + rupiah(open) + " ledger " + rupiah(ledger);
}

double dashboard_figure(TestApp& app, const std::string& org, const std::string& kind) {
  const auto metrics = app.ok("get_dashboard_metrics", {{"organizationId", org}});
  return metrics[kind == "invoice" ? "total_receivables" : "total_payables"].get<double>();
}

}  // namespace

std::string document_figures(TestApp& app, const std::string& org, const std::string& kind,
                             const std::string& as_of) {
  double rests = 0;
  for (const auto& document : app.ok("list_" + kind + "s", {{"organizationId", org}})) {
    // Every document listed is added, whatever its status.
    rests += app.ok("get_" + kind + "_detail", {{kind + "Id", document["id"]}})["remaining"].get<double>();
  }
  const auto sheet = app.ok("generate_balance_sheet", {{"organizationId", org}, {"asOfDate", as_of}});
  const bool invoices = kind == "invoice";
  // Stays zero when the sheet has no line for the account.
  double ledger = 0;
  for (const auto& account : sheet[invoices ? "asset_lines" : "liability_lines"]) {
    if (account["account_code"] == (invoices ? "1-3000" : "2-1000")) ledger = account["balance"].get<double>();
  }
  return line(dashboard_figure(app, org, kind), rests, ledger);
}

std::string agreed_figures(TestApp& app, const std::string& org, const std::string& kind) {
  const double dashboard = dashboard_figure(app, org, kind);
  return line(dashboard, dashboard, dashboard);
}

std::vector<std::string> shown_documents(TestApp& app, const std::string& org, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& d : app.ok("list_" + kind + "s", {{"organizationId", org}})) {
    const std::string id = d["id"].get<std::string>();
    const auto detail = app.ok("get_" + kind + "_detail", {{kind + "Id", id}});
    std::string line = d[kind + "_number"].get<std::string>() + " " + d["status"].get<std::string>() + " rest " +
                       rupiah(detail["remaining"].get<double>());
    // Adds nothing for a document whose entry is not stored.
    for (const auto& entry : app.texts("SELECT e.description FROM journal_entries e JOIN " + kind +
                                       "s d ON d.journal_entry_id = e.id WHERE d.id = '" + id + "'")) {
      line += " | " + entry;
    }
    // The amount is printed as stored, not rounded like the rest. Ordering by date and entry
    // number keeps the text the same from one reading to the next.
    for (const auto& payment : app.texts("SELECT e.description || ' ' || p.amount || ' ' || p.date FROM " + kind +
                                         "_payments p JOIN journal_entries e ON e.id = p.journal_entry_id WHERE p." +
                                         kind + "_id = '" + id + "' ORDER BY p.date, e.entry_number")) {
      line += " | paid by " + payment;
    }
    out.push_back(line);
  }
  // Makes the result independent of the order in which the command lists the documents.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace bukira::testing
