#pragma once
// A small book for the tests that read the ledger: one organisation with the
// default chart on a fixed clock, its accounts by code, and entries posted
// through the shared posting routine with any lines: one the routine refuses
// (sides that differ, a line finer than a sen) is written row by row as a
// book written by an earlier version or received whole may hold it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "ledger/line_check.h"
#include "ledger/posting.h"
#include "reply/json.h"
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
    double debit = 0, credit = 0;
    bool whole_sen = true;
    for (const auto& l : lines) {
      e.lines.push_back({accounts.at(l.code), l.debit, l.credit, std::nullopt});
      debit += l.debit;
      credit += l.credit;
      whole_sen = whole_sen && is_whole_sen(l.debit) && is_whole_sen(l.credit);
    }
    if (!whole_sen || differ_to_the_sen(debit, credit)) {
      auto id = write_rows(*db, e);
      EXPECT_TRUE(tx->commit());
      return id;
    }
    auto posted = ledger::post_entry(*db, e);
    EXPECT_TRUE(posted) << posted.error().message;
    EXPECT_TRUE(tx->commit());
    return posted ? posted->id : std::string();
  }

  // The entry and its lines as stored rows, numbered next, without the
  // posting routine's checks.
  static std::string write_rows(db::Db& db, const ledger::NewEntry& e) {
    auto& conn = db.conn();
    const std::string id = new_uuid();
    const auto number = ledger::next_entry_number(conn, e.organization_id);
    EXPECT_TRUE(number);
    const std::string now = db.timestamp();
    EXPECT_TRUE(conn.execute("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                             "source_type, source_id, is_posted, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                             "?6, ?7, 1, ?8, ?8)",
                             id, e.organization_id, number ? *number : 0, e.date, e.description, e.source_type,
                             e.source_id, now));
    for (const auto& l : e.lines) {
      EXPECT_TRUE(conn.execute("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                               "credit_amount, description) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                               new_uuid(), id, l.account_id, l.debit_amount, l.credit_amount, l.description));
    }
    return id;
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
