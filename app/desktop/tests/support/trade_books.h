#pragma once
// A fresh organisation with customers, suppliers and products for the tests
// of invoices, bills, payments and contacts, and a fingerprint of every table
// those commands write, to show that a refusal changed nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "db/stock_openings.h"
#include "reply/json.h"
#include "support/org_books.h"

namespace bukira::testing {

class TradeBooks : public OrgBooks {
 public:
  std::string contact(const std::string& name, const std::string& type = "customer") {
    auto c = app.ok("create_contact",
                    {{"input", {{"organization_id", org}, {"name", name}, {"contact_type", type}}}});
    return c.is_object() ? c["id"].get<std::string>() : std::string();
  }

  // A product row as the catalogue would store it, its stock opened at its
  // quantity and average cost.
  std::string product(const std::string& id, const std::string& name, double average_cost, double quantity,
                      double selling_price = 0) {
    product_row(id, name, average_cost, quantity, selling_price);
    auto db = app.db().lock();
    EXPECT_TRUE(db.ok());
    EXPECT_TRUE(db::record_missing_openings(db->conn()).ok());
    return id;
  }

  // The product's row alone, with no movement of its stock.
  std::string product_row(const std::string& id, const std::string& name, double average_cost, double quantity,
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

  // The lines of the entry posted for that source, as "code debit credit
  // description", in stored order.
  std::vector<std::string> entry_lines(const std::string& source_type, const std::string& source_id) {
    return app.texts(
        "SELECT a.code || ' ' || jl.debit_amount || ' ' || jl.credit_amount || ' ' || jl.description FROM "
        "journal_lines jl JOIN accounts a ON a.id = jl.account_id JOIN journal_entries je ON je.id = "
        "jl.journal_entry_id WHERE je.source_type = '" +
        source_type + "' AND je.source_id = '" + source_id + "' ORDER BY jl.rowid");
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

// A refusal whose text is `error`, or holds what follows a leading "~" in
// `error` (a database message around it).
inline void expect_refusal(const CallOutcome& out, const std::string& error) {
  ASSERT_FALSE(out.ok);
  if (error.starts_with("~")) {
    EXPECT_NE(out.text.find(error.substr(1)), std::string::npos) << out.text;
  } else {
    EXPECT_EQ(out.text, error);
  }
}

}  // namespace bukira::testing
