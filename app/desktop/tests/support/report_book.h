#pragma once
// A small book for the tests that read the ledger: one organisation with the
// default chart on a fixed clock, its accounts by code, and entries posted
// through the shared posting routine with any lines (the routine checks no
// balance).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "command/json.h"
#include "core/clock.h"
#include "ledger/posting.h"
#include "support/org_books.h"

namespace bukira::testing {

struct BookLine {
  std::string code;
  double debit = 0;
  double credit = 0;
};

struct ReportBook : OrgBooks {
  std::map<std::string, std::string> accounts;  // id by code

  explicit ReportBook(const std::string& now = "2025-06-15T08:30:00") : OrgBooks(now) { load_accounts(); }

  void load_accounts() {
    accounts.clear();
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      accounts[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
  }

  // Returns the entry id.
  std::string post(const std::string& date, const std::vector<BookLine>& lines,
                   const std::string& description = "Transaksi", const std::string& source = "manual") {
    auto db = app.db().lock();
    EXPECT_TRUE(db);
    auto tx = db::Transaction::begin(db->conn());
    ledger::NewEntry e{org, date, description, source, std::nullopt, {}};
    for (const auto& l : lines) e.lines.push_back({accounts.at(l.code), l.debit, l.credit, std::nullopt});
    auto posted = ledger::post_entry(*db, e);
    EXPECT_TRUE(posted) << posted.error().message;
    EXPECT_TRUE(tx->commit());
    return posted ? posted->id : std::string();
  }

  // A two-line entry: `debit_code` debited and `credit_code` credited with `amount`.
  std::string pair(const std::string& date, const std::string& debit_code, const std::string& credit_code,
                   double amount, const std::string& description = "Transaksi",
                   const std::string& source = "manual") {
    return post(date, {{debit_code, amount, 0}, {credit_code, 0, amount}}, description, source);
  }

  void unpost(const std::string& entry_id) { sql("UPDATE journal_entries SET is_posted = 0 WHERE id = ?1", entry_id); }

  std::string add_account(const std::string& code, const std::string& name, const std::string& type) {
    auto created = app.ok("create_account", {{"input",
                                              {{"organization_id", org},
                                               {"code", code},
                                               {"name", name},
                                               {"account_type", type},
                                               {"parent_id", nullptr}}}});
    load_accounts();
    return accounts.at(code);
  }

  command::Json report(const std::string& name, const command::Json& args) {
    command::Json full = args;
    full["organizationId"] = org;
    return app.ok(name, full);
  }
};

}  // namespace bukira::testing
