#pragma once
// A fresh organisation with customers, suppliers and products for the tests
// of invoices, bills, payments and contacts, and a fingerprint of every table
// those commands write, to show that a refusal changed nothing.

#include <gtest/gtest.h>

#include <string>

#include "command/json.h"
#include "core/clock.h"
#include "support/test_app.h"

namespace bukira::testing {

class TradeBooks {
 public:
  TestApp app{parse_utc("2025-03-15T08:00:00")};
  std::string org = app.create_org();

  // Runs statements on the application's connection (what sync or sample data would write).
  void exec(const std::string& sql) {
    auto db = app.db().lock();
    ASSERT_TRUE(db.ok()) << db.error().message;
    auto done = db->conn().execute_batch(sql);
    ASSERT_TRUE(done.ok()) << done.error().message;
  }

  std::string account(const std::string& code) {
    auto ids = app.texts("SELECT id FROM accounts WHERE organization_id = '" + org + "' AND code = '" + code + "'");
    EXPECT_EQ(ids.size(), 1u) << code;
    return ids.empty() ? std::string() : ids[0];
  }

  std::string contact(const std::string& name, const std::string& type = "customer") {
    auto c = app.ok("create_contact",
                    {{"input", {{"organization_id", org}, {"name", name}, {"contact_type", type}}}});
    return c.is_object() ? c["id"].get<std::string>() : std::string();
  }

  // A product row as the catalogue would store it.
  std::string product(const std::string& id, const std::string& name, double average_cost, double quantity,
                      double selling_price = 0) {
    exec("INSERT INTO products (id, organization_id, name, unit, average_cost, selling_price, quantity_on_hand, "
         "is_active, created_at, updated_at) VALUES ('" +
         id + "', '" + org + "', '" + name + "', 'pcs', " + std::to_string(average_cost) + ", " +
         std::to_string(selling_price) + ", " + std::to_string(quantity) +
         ", 1, '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00')");
    return id;
  }

  double real(const std::string& sql) {
    auto db = app.db().lock();
    EXPECT_TRUE(db.ok());
    auto stmt = db->conn().prepare(sql);
    EXPECT_TRUE(stmt.ok()) << stmt.error().message;
    EXPECT_TRUE(stmt->first_row().ok()) << sql;
    return stmt->real_or_zero(0);
  }

  double stock(const std::string& product_id) {
    return real("SELECT quantity_on_hand FROM products WHERE id = '" + product_id + "'");
  }
  double average_cost(const std::string& product_id) {
    return real("SELECT average_cost FROM products WHERE id = '" + product_id + "'");
  }

  static command::Json line(const std::string& description, double quantity, double unit_price,
                            const std::string& product_id = "") {
    command::Json l = {{"description", description}, {"quantity", quantity}, {"unit_price", unit_price}};
    if (!product_id.empty()) l["product_id"] = product_id;
    return l;
  }

  CallOutcome invoice(const std::string& contact_id, const command::Json& lines,
                      const std::string& date = "2025-03-10") {
    return app.call("create_invoice", {{"input",
                                        {{"organization_id", org},
                                         {"contact_id", contact_id},
                                         {"date", date},
                                         {"due_date", "2025-04-09"},
                                         {"lines", lines}}}});
  }

  CallOutcome bill(const std::string& contact_id, const command::Json& lines, const command::Json& category,
                   bool paid = false, const std::string& date = "2025-03-10") {
    command::Json input = {{"organization_id", org}, {"contact_id", contact_id}, {"date", date},
                           {"due_date", "2025-04-09"}, {"lines", lines},        {"is_paid", paid}};
    if (!category.is_null()) input["category"] = category;
    return app.call("create_bill", {{"input", input}});
  }

  CallOutcome pay_invoice(const std::string& id, double amount, const std::string& date = "2025-03-20") {
    return app.call("record_invoice_payment",
                    {{"input", {{"invoice_id", id}, {"amount", amount}, {"date", date}, {"organization_id", org}}}});
  }
  CallOutcome pay_bill(const std::string& id, double amount, const std::string& date = "2025-03-20") {
    return app.call("record_bill_payment",
                    {{"input", {{"bill_id", id}, {"amount", amount}, {"date", date}, {"organization_id", org}}}});
  }

  // Every row the trade commands write, as one text; equal before and after
  // a refusal when nothing was written.
  std::string fingerprint() {
    std::string out;
    for (const char* sql :
         {"SELECT id || status || updated_at FROM invoices ORDER BY id",
          "SELECT id || status || updated_at FROM bills ORDER BY id", "SELECT id FROM invoice_lines ORDER BY id",
          "SELECT id FROM bill_lines ORDER BY id", "SELECT id FROM invoice_payments ORDER BY id",
          "SELECT id FROM bill_payments ORDER BY id", "SELECT id FROM journal_entries ORDER BY id",
          "SELECT id FROM journal_lines ORDER BY id", "SELECT id FROM audit_log ORDER BY id",
          "SELECT id || name || contact_type || IFNULL(tax_id, '-') FROM contacts ORDER BY id",
          "SELECT id || quantity_on_hand || '@' || average_cost FROM products ORDER BY id"}) {
      for (const auto& t : app.texts(sql)) out += t + "\n";
      out += "--\n";
    }
    return out;
  }
};

}  // namespace bukira::testing
