// The edge of every command of the table: the ids a command receives belong
// to the organisation it works in, its numbers lie within their readers'
// bounds and its dates are real calendar dates. Each refusal is checked
// against the whole database: nothing of either organisation changed.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"

namespace bukira::command {
namespace {

using testing::CallOutcome;
using testing::TestApp;

// One refused call. `name` labels the case in a failure's trace, and `error` must equal the
// reply's text in full, so a call refused for some other reason fails its case too.
struct Refusal {
  const char* name;
  const char* command;
  Json args;
  std::string error;
};

// Runs the cases one after another on the same app, which works because each must leave the
// database as it found it. When a call goes through after all, ASSERT_FALSE returns from this
// helper and the remaining cases are not run, but the calling test carries on with its next
// statement.
void expect_refusals_change_nothing(TestApp& app, const std::vector<Refusal>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so a change is charged to the call that made it and not to later
    // ones.
    const std::string before = app.fingerprint();
    const CallOutcome out = app.call(c.command, c.args);
    ASSERT_FALSE(out.ok) << out.text;
    EXPECT_EQ(out.text, c.error);
    EXPECT_EQ(app.fingerprint(), before);
  }
}

// Two businesses kept in one folder, each with a customer and supplier, a
// product with stock, an invoice, a bill, a manual entry and a bank account
// with one imported statement line.
struct TwoBooks {
  // The fixed time given to the app lies after the dates of the invoices, bills, entries and
  // statement lines made below, 10 to 12 March. Only `app` is set here; `a` and `b` are made
  // afterwards by their own initialisers.
  TwoBooks() : app(parse_utc("2025-03-15T08:00:00")) {}

  // The ids of one business's records. `cash`, `bank` and `revenue` are ledger accounts and
  // `bank_line` is the imported statement line; the bank account record that links the two is
  // needed only while the book is built, and its id is not kept.
  struct Book {
    std::string org;
    std::string contact;
    std::string product;
    std::string invoice;
    std::string bill;
    std::string entry;
    std::string bank_line;
    std::string cash;
    std::string bank;
    std::string revenue;
  };

  // Members are initialised in the order they are declared, whatever a constructor lists. `app`
  // must stand before `a` and `b`, since book() sends commands to it; moved below them, it would
  // be used before it exists.
  TestApp app;
  Book a = book("Toko Satu", "a");
  Book b = book("Toko Dua", "b");

  // Finds an account's id by its code in the organisation's list. ADD_FAILURE marks the test as
  // failed without leaving the function, as the fatal ASSERT macros cannot be used where a value
  // is returned; the caller then gets an empty id.
  std::string account(const std::string& org, const std::string& code) {
    for (const auto& account : app.ok("list_accounts", {{"organizationId", org}})) {
      if (account["code"] == code) return account["id"].get<std::string>();
    }
    ADD_FAILURE() << "no account " << code;
    return {};
  }

  // Builds one business in the order its records need each other: the organisation, then its
  // accounts, contact and product, then the documents that name them. `tag` tells the names and
  // files of the two businesses apart.
  Book book(const std::string& name, const std::string& tag) {
    Book k;
    k.org = app.create_org(name);
    k.cash = account(k.org, "1-1000");
    k.bank = account(k.org, "1-2000");
    k.revenue = account(k.org, "4-1000");
    // "both" lets the one contact be the customer of the invoice and the supplier of the bill.
    k.contact = app.ok("create_contact", {{"input", {{"organization_id", k.org},
                                                     {"name", "Mitra " + tag},
                                                     {"contact_type", "both"}}}})["id"];
    k.product = app.ok("create_product", {{"input", {{"organization_id", k.org},
                                                     {"name", "Barang " + tag},
                                                     {"unit", "pcs"},
                                                     {"initial_cost", 1000},
                                                     {"initial_quantity", 10}}}})["id"];
    // The outer braces make an array with one object in it: a list of key and value pairs becomes
    // an object, and a list around that an array. The invoice and the bill share this line.
    const Json line = {{{"product_id", k.product}, {"description", "Barang"}, {"quantity", 1}, {"unit_price", 5000}}};
    k.invoice = app.ok("create_invoice", {{"input", {{"organization_id", k.org},
                                                     {"contact_id", k.contact},
                                                     {"date", "2025-03-10"},
                                                     {"due_date", "2025-04-09"},
                                                     {"lines", line}}}})["id"];
    k.bill = app.ok("create_bill", {{"input", {{"organization_id", k.org},
                                               {"contact_id", k.contact},
                                               {"date", "2025-03-10"},
                                               {"due_date", "2025-04-09"},
                                               {"category", "inventory"},
                                               {"lines", line}}}})["id"];
    // Moves 700 from cash to bank on 11 March. The statement line imported below has the same
    // amount one day later, so that the two can be reconciled with each other.
    k.entry = app.ok("create_journal_entry", {{"input", {{"organization_id", k.org},
                                                         {"date", "2025-03-11"},
                                                         {"description", "Setoran"},
                                                         {"lines",
                                                          {{{"account_id", k.bank}, {"debit_amount", 700},
                                                            {"credit_amount", 0}},
                                                           {{"account_id", k.cash}, {"debit_amount", 0},
                                                            {"credit_amount", 700}}}}}}})["id"];
    const std::string bank_account = app.ok("create_bank_account", {{"input", {{"organization_id", k.org},
                                                                                {"account_id", k.bank},
                                                                                {"name", "Rekening " + tag}}}})["id"];
    // Both businesses write into the same user folder, so the tag keeps the second file from
    // replacing the first.
    const auto statement = app.user_dir() / ("mutasi-" + tag + ".csv");
    {
      std::FILE* f = std::fopen(statement.c_str(), "w");
      // One row: day/month/year, description, amount. The file must be closed before the import
      // reads it, as the text may stay in the stream's buffer until then.
      std::fputs("12/03/2025,Setoran tunai,700\n", f);
      std::fclose(f);
    }
    k.bank_line = app.ok("import_bank_statement", {{"bankAccountId", bank_account},
                                                   {"filePath", statement.string()}})["transactions"][0]["id"];
    return k;
  }

  // Debit and credit are both 100, so the entry balances and cannot be refused on that ground. A
  // test can put another organisation's account in either place.
  static Json entry_input(const std::string& org, const std::string& debit, const std::string& credit) {
    return {{"organization_id", org},
            {"date", "2025-03-12"},
            {"description", "Koreksi"},
            {"lines",
             {{{"account_id", debit}, {"debit_amount", 100}, {"credit_amount", 0}},
              {{"account_id", credit}, {"debit_amount", 0}, {"credit_amount", 100}}}}};
  }

  // The document belongs to `a` whatever contact and lines are passed, which is how a foreign
  // contact or product gets into a's call. The same shape serves invoices and bills; without a
  // `category` the key is left out rather than sent as null.
  Json document(const std::string& contact, const Json& lines, const char* category = nullptr) {
    Json input = {{"organization_id", a.org},
                  {"contact_id", contact},
                  {"date", "2025-03-12"},
                  {"due_date", "2025-04-11"},
                  {"lines", lines}};
    if (category) input["category"] = category;
    return {{"input", input}};
  }
};

TEST(CommandTable, AnotherOrganisationsRecordIsRefusedLikeAMissingOne) {
  TwoBooks t;
  const auto& a = t.a;
  const auto& b = t.b;
  // Names no product, so the contact is the only foreign id in the customer and supplier cases.
  // The lines after it do the reverse: they go with a's own contact, and only the product is
  // foreign.
  const Json own_line = {{{"description", "Jasa"}, {"quantity", 1}, {"unit_price", 100}}};
  const Json b_product_line = {
      {{"product_id", b.product}, {"description", "Barang"}, {"quantity", 2}, {"unit_price", 100}}};
  // The records of `b` named here do exist, so a lookup by id alone would find them; the expected
  // text is the one for a record that is not there. The cases with one foreign line put it second,
  // behind a's own cash account, so that checking just the first line would not be enough.
  // reconcile_transaction is given no organisation at all: a's statement line and b's entry have
  // to be held against each other.
  expect_refusals_change_nothing(
      t.app,
      {
          {"parent account", "create_account",
           {{"input", {{"organization_id", a.org}, {"code", "1-1100"}, {"name", "Kas Kecil"},
                       {"account_type", "asset"}, {"parent_id", b.cash}}}},
           "Akun induk tidak ditemukan"},
          {"manual entry lines", "create_journal_entry", {{"input", TwoBooks::entry_input(a.org, b.cash, b.revenue)}},
           "Akun tidak ditemukan"},
          {"one manual entry line", "create_journal_entry", {{"input", TwoBooks::entry_input(a.org, a.cash, b.revenue)}},
           "Akun tidak ditemukan"},
          {"adjustment lines", "create_adjustment_entry", {{"input", TwoBooks::entry_input(a.org, a.cash, b.revenue)}},
           "Akun tidak ditemukan"},
          {"bank account ledger", "create_bank_account",
           {{"input", {{"organization_id", a.org}, {"account_id", b.bank}, {"name", "Rekening Lain"}}}},
           "Akun tidak ditemukan"},
          {"invoice customer", "create_invoice", t.document(b.contact, own_line), "Kontak tidak ditemukan"},
          {"invoice product", "create_invoice", t.document(a.contact, b_product_line), "Produk tidak ditemukan"},
          {"bill supplier", "create_bill", t.document(b.contact, own_line), "Kontak tidak ditemukan"},
          {"bill product", "create_bill", t.document(a.contact, b_product_line, "inventory"),
           "Produk tidak ditemukan"},
          {"invoice payment", "record_invoice_payment",
           {{"input", {{"invoice_id", b.invoice}, {"amount", 100}, {"date", "2025-03-12"},
                       {"organization_id", a.org}}}},
           "Faktur tidak ditemukan"},
          {"bill payment", "record_bill_payment",
           {{"input", {{"bill_id", b.bill}, {"amount", 100}, {"date", "2025-03-12"}, {"organization_id", a.org}}}},
           "Tagihan tidak ditemukan"},
          {"stock count", "stock_opname",
           {{"input", {{"organization_id", a.org}, {"items", {{{"product_id", b.product}, {"physical_count", 3}}}}}}},
           "Produk " + b.product + " tidak ditemukan"},
          {"reconciled entry", "reconcile_transaction",
           {{"bankTransactionId", a.bank_line}, {"journalEntryId", b.entry}},
           "Jurnal tidak ditemukan"},
          {"asset's source bill", "create_fixed_asset",
           {{"input", {{"organization_id", a.org}, {"name", "Etalase"}, {"category", "equipment"},
                       {"acquisition_date", "2025-03-01"}, {"acquisition_cost", 1200000},
                       {"useful_life_months", 12}, {"source_bill_id", b.bill}}}},
           "Tagihan tidak ditemukan"},
          {"general ledger account", "generate_general_ledger",
           {{"organizationId", a.org}, {"accountId", b.cash}, {"startDate", "2025-01-01"},
            {"endDate", "2025-12-31"}},
           "Akun tidak ditemukan"},
      });
}

// The counterpart of the refusals above: with a's own ids, calls of the same shape succeed, which
// shows that it was the foreign id that had them refused.
TEST(CommandTable, TheSameCallsWithTheOrganisationsOwnRecordsGoThrough) {
  TwoBooks t;
  const auto& a = t.a;
  const Json a_product_line = {
      {{"product_id", a.product}, {"description", "Barang"}, {"quantity", 2}, {"unit_price", 100}}};
  t.app.ok("create_account", {{"input", {{"organization_id", a.org}, {"code", "1-1100"}, {"name", "Kas Kecil"},
                                         {"account_type", "asset"}, {"parent_id", a.cash}}}});
  t.app.ok("create_journal_entry", {{"input", TwoBooks::entry_input(a.org, a.cash, a.revenue)}});
  t.app.ok("create_invoice", t.document(a.contact, a_product_line));
  t.app.ok("create_bill", t.document(a.contact, a_product_line, "inventory"));
  t.app.ok("record_invoice_payment", {{"input", {{"invoice_id", a.invoice}, {"amount", 100}, {"date", "2025-03-12"},
                                                 {"organization_id", a.org}}}});
  t.app.ok("stock_opname",
           {{"input", {{"organization_id", a.org}, {"items", {{{"product_id", a.product}, {"physical_count", 3}}}}}}});
  // The statement line and the entry are both a's and both 700, dated 12 and 11 March, so the
  // dates need not be equal.
  t.app.ok("reconcile_transaction", {{"bankTransactionId", a.bank_line}, {"journalEntryId", a.entry}});
  // The other business still has the 10 pieces it opened with, although a's product was sold,
  // bought and counted down to 3.
  EXPECT_EQ(t.app.count("SELECT quantity_on_hand FROM products WHERE id = '" + t.b.product + "'"), 10);
}

// The refusal of a money amount at or above ten trillion rupiah.
std::string above_ceiling(const std::string& written) {
  // `written` is the amount as the message prints it, not as the test spells it: 1e13 comes out as
  // 10000000000000, but 1e16 as 1e+16. The limit is strict, so ten trillion itself is refused.
  return "Jumlah tidak valid: " + written + " (harus di bawah 10.000.000.000.000)";
}

std::string finer_than_a_sen(const std::string& written) {
  // A third decimal is refused, not rounded away, and the text shows the amount with all its
  // digits, such as 150000.125.
  return "Jumlah tidak valid: " + written + " (paling banyak dua angka di belakang koma)";
}

// The arguments of the commands that take a number, for organisation `a`.
struct NumberCalls {
  // A reference, so the books must outlive this struct, and `a` is a second name for their first
  // book, not a copy. `t` has to stay declared first, as `a` is initialised from it.
  TwoBooks& t;
  const TwoBooks::Book& a = t.a;

  // Gives an array holding one line, ready to be a document's `lines`. For a document of several
  // lines, take element 0 of each result and gather those in a new array; the arrays themselves
  // would nest.
  static Json line(double quantity, double price) {
    return Json{{{"description", "Barang"}, {"quantity", quantity}, {"unit_price", price}}};
  }
  Json invoice(const Json& lines) { return t.document(a.contact, lines); }
  Json bill(const Json& lines) { return t.document(a.contact, lines, "expense"); }
  Json expense(double amount) {
    return Json{{"input", {{"organization_id", a.org}, {"date", "2025-03-12"}, {"account_code", "5-1002"},
                           {"description", "Listrik"}, {"amount", amount}, {"is_paid", true}}}};
  }
  // The two payment commands take the same input but for the name of the document's id, which
  // `key` supplies.
  Json payment(const char* key, const std::string& id, double amount) {
    return Json{{"input", {{key, id}, {"amount", amount}, {"date", "2025-03-12"}, {"organization_id", a.org}}}};
  }
  Json invoice_payment(double amount) { return payment("invoice_id", a.invoice, amount); }
  Json invoice_payment(const std::string& invoice, double amount) { return payment("invoice_id", invoice, amount); }
  Json bill_payment(double amount) { return payment("bill_id", a.bill, amount); }
  // Starts from the balanced entry and replaces the debit of its first line and the credit of its
  // second; the opposite sides stay 0. Equal arguments keep it balanced, so that the amount itself
  // is what gets judged.
  Json entry(double debit, double credit) {
    Json input = TwoBooks::entry_input(a.org, a.cash, a.revenue);
    input["lines"][0]["debit_amount"] = debit;
    input["lines"][1]["credit_amount"] = credit;
    return Json{{"input", input}};
  }
  Json product(double cost, double price, double quantity) {
    return Json{{"input", {{"organization_id", a.org}, {"name", "Baru"}, {"unit", "pcs"}, {"initial_cost", cost},
                           {"selling_price", price}, {"initial_quantity", quantity}}}};
  }
  // This command takes its arguments at the top level and in camel case, without the `input`
  // object that the other calls here have.
  Json purchase(double quantity, double cost) {
    return Json{{"productId", a.product}, {"quantity", quantity}, {"costPerUnit", cost}};
  }
  Json asset(double cost, int life, double salvage) {
    return Json{{"input", {{"organization_id", a.org}, {"name", "Etalase"}, {"category", "equipment"},
                           {"acquisition_date", "2025-03-01"}, {"acquisition_cost", cost},
                           {"useful_life_months", life}, {"salvage_value", salvage}}}};
  }
  Json tax_mark(int year, int month, double amount) {
    return Json{{"input", {{"organization_id", a.org}, {"year", year}, {"month", month}, {"amount", amount},
                           {"paid_date", "2025-03-12"}}}};
  }
  // Monthly, so that `day` has a meaning. The start, 1 April, lies after the 15 March given to the
  // app.
  Json scheduled(double amount, int day) {
    return Json{{"input", {{"organization_id", a.org}, {"description", "Sewa"}, {"account_code", "5-1001"},
                           {"amount", amount}, {"frequency", "monthly"}, {"day_of_month", day},
                           {"start_date", "2025-04-01"}}}};
  }
};

TEST(CommandTable, NumbersOutsideTheirReadersAreRefused) {
  TwoBooks t;
  const auto& a = t.a;
  NumberCalls n{t};
  // Where a range has two ends, both are tried: days 0 and 32, months 0 and 13, lives of 0 and
  // 1201 months (1200 make a hundred years), years 1899 and 10000. An invoice quantity of 1e9 is
  // taken, so that case gets as far as its total, 1e9 × 1e7 = 1e16, and is refused for that. 1e308
  // is still a finite double, but twice as much is not. No asset "any" was made, yet the refusal
  // names the useful life: the number is checked before the record is looked up.
  expect_refusals_change_nothing(
      t.app,
      {
          {"negative expense", "create_expense", n.expense(-5), "Jumlah tidak valid: -5"},
          {"expense that two of would overflow", "create_expense", n.expense(1e308), above_ceiling("1e+308")},
          {"negative invoice quantity", "create_invoice", t.document(a.contact, n.line(-1, 100)),
           "Kuantitas tidak valid: -1"},
          {"negative invoice price", "create_invoice", t.document(a.contact, n.line(1, -100)),
           "Jumlah tidak valid: -100"},
          {"invoice total above the ceiling", "create_invoice", t.document(a.contact, n.line(1e9, 1e7)),
           above_ceiling("1e+16")},
          {"bill quantity above the ceiling", "create_bill", t.document(a.contact, n.line(2e9, 1)),
           "Kuantitas tidak valid: 2e+09"},
          {"negative payment", "record_invoice_payment",
           {{"input", {{"invoice_id", a.invoice}, {"amount", -5}, {"date", "2025-03-12"},
                       {"organization_id", a.org}}}},
           "Jumlah pembayaran harus lebih dari 0"},
          {"payment of 1e308", "record_bill_payment",
           {{"input", {{"bill_id", a.bill}, {"amount", 1e308}, {"date", "2025-03-12"}, {"organization_id", a.org}}}},
           above_ceiling("1e+308")},
          {"negative debit", "create_journal_entry", n.entry(-5, -5), "Jumlah tidak valid: -5"},
          {"adjustment of 1e308", "create_adjustment_entry", n.entry(1e308, 1e308), above_ceiling("1e+308")},
          {"negative product cost", "create_product", n.product(-1, 0, 0), "Jumlah tidak valid: -1"},
          {"negative selling price", "create_product", n.product(0, -1, 0), "Jumlah tidak valid: -1"},
          {"negative opening stock", "create_product", n.product(0, 0, -1), "Kuantitas tidak valid: -1"},
          {"negative price on update", "update_product",
           {{"input", {{"id", a.product}, {"name", "Barang"}, {"unit", "pcs"}, {"selling_price", -1}}}},
           "Jumlah tidak valid: -1"},
          {"negative purchase", "record_product_purchase",
           {{"productId", a.product}, {"quantity", -3}, {"costPerUnit", 100}}, "Kuantitas tidak valid: -3"},
          {"negative purchase cost", "record_product_purchase",
           {{"productId", a.product}, {"quantity", 3}, {"costPerUnit", -50}}, "Jumlah tidak valid: -50"},
          {"negative sale", "record_product_sale", {{"productId", a.product}, {"quantity", -3}},
           "Kuantitas tidak valid: -3"},
          {"negative stock count", "stock_opname",
           {{"input", {{"organization_id", a.org}, {"items", {{{"product_id", a.product}, {"physical_count", -1}}}}}}},
           "Kuantitas tidak valid: -1"},
          {"negative asset cost", "create_fixed_asset", n.asset(-1, 12, 0), "Jumlah tidak valid: -1"},
          {"no useful life", "create_fixed_asset", n.asset(1000, 0, 0), "Masa manfaat tidak valid: 0"},
          {"life beyond a hundred years", "create_fixed_asset", n.asset(1000, 1201, 0), "Masa manfaat tidak valid: 1201"},
          {"negative salvage value", "create_fixed_asset", n.asset(1000, 12, -1), "Jumlah tidak valid: -1"},
          {"no useful life on update", "update_fixed_asset",
           {{"input", {{"id", "any"}, {"name", "Etalase"}, {"category", "equipment"}, {"useful_life_months", -2}}}},
           "Masa manfaat tidak valid: -2"},
          {"recurring day 0", "create_scheduled_transaction", n.scheduled(1000, 0), "Tanggal bulanan tidak valid: 0"},
          {"recurring day 32", "create_scheduled_transaction", n.scheduled(1000, 32), "Tanggal bulanan tidak valid: 32"},
          {"recurring amount above the ceiling", "create_scheduled_transaction", n.scheduled(1e16, 1),
           above_ceiling("1e+16")},
          {"recurring amount of 0 keeps its own text", "create_scheduled_transaction", n.scheduled(0, 1),
           "Jumlah harus lebih dari 0."},
          {"tax mark for month 13", "mark_tax_paid", n.tax_mark(2025, 13, 1000), "Bulan tidak valid: 13"},
          {"tax mark for month -5", "mark_tax_paid", n.tax_mark(2025, -5, 1000), "Bulan tidak valid: -5"},
          {"tax mark for year 10000", "mark_tax_paid", n.tax_mark(10000, 1, 1000), "Tahun tidak valid: 10000"},
          {"negative tax payment", "mark_tax_paid", n.tax_mark(2025, 1, -1), "Jumlah tidak valid: -1"},
          {"tax unmark for month 0", "unmark_tax_paid", {{"organizationId", a.org}, {"year", 2025}, {"month", 0}},
           "Bulan tidak valid: 0"},
          {"tax estimate for year 1899", "generate_tax_estimation", {{"organizationId", a.org}, {"year", 1899}},
           "Tahun tidak valid: 1899"},
      });
}

// Money has value, is paid in whole sen and stays below ten trillion rupiah
// at every door it enters by; prices and costs keep their precision.
TEST(CommandTable, MoneyWithoutValueFinerThanASenOrOfTenTrillionIsRefused) {
  TwoBooks t;
  NumberCalls n{t};
  const Json no_lines = Json::array();
  // 3 × 0 and 0 × 5000: the list is not empty and each line has one figure above 0, yet the total
  // is 0.
  const Json free_lines = Json::array({NumberCalls::line(3, 0)[0], NumberCalls::line(0, 5000)[0]});
  // Each line of 5,000,000,000,000 is below the ceiling by itself; together they reach ten
  // trillion exactly, which is refused.
  const Json two_halves = Json::array({NumberCalls::line(1, 5e12)[0], NumberCalls::line(1, 5e12)[0]});
  // Which refusal applies depends on what the number is. A payment, expense, entry or asset cost
  // is money as entered, so 0.004 is too fine. A document's price or quantity may be finer, and
  // its total is judged instead: 1 × 0.004 and 1e-9 × 150000 = 0.00015 both round to 0.00, which
  // leaves a document without value. An expense of -0.0 equals 0 and gets the text for no value,
  // not the one for a negative amount. The ceiling applies to a single price as well as to the
  // sum.
  expect_refusals_change_nothing(
      t.app,
      {
          // Without value.
          {"invoice without lines", "create_invoice", n.invoice(no_lines), "Faktur harus memiliki nilai"},
          {"invoice whose lines are worth nothing", "create_invoice", n.invoice(free_lines),
           "Faktur harus memiliki nilai"},
          {"bill without lines", "create_bill", n.bill(no_lines), "Tagihan harus memiliki nilai"},
          {"bill whose lines are worth nothing", "create_bill", n.bill(free_lines), "Tagihan harus memiliki nilai"},
          {"expense of 0", "create_expense", n.expense(0), "Biaya harus memiliki nilai"},
          {"expense of -0", "create_expense", n.expense(-0.0), "Biaya harus memiliki nilai"},
          {"asset costing nothing", "create_fixed_asset", n.asset(0, 12, 0), "Aset harus memiliki nilai perolehan"},
          // Worth less than a sen: a total that rounds to nothing.
          {"invoice of 0,004", "create_invoice", n.invoice(NumberCalls::line(1, 0.004)), "Faktur harus memiliki nilai"},
          {"invoice of a billionth of a unit", "create_invoice", n.invoice(NumberCalls::line(1e-9, 150000)),
           "Faktur harus memiliki nilai"},
          {"bill of 0,000000001", "create_bill", n.bill(NumberCalls::line(1, 1e-9)), "Tagihan harus memiliki nilai"},
          {"invoice payment of 0", "record_invoice_payment", n.invoice_payment(0),
           "Jumlah pembayaran harus lebih dari 0"},
          // Finer than a sen.
          {"invoice payment of 0,004", "record_invoice_payment", n.invoice_payment(0.004), finer_than_a_sen("0.004")},
          {"invoice payment of 0,000000001", "record_invoice_payment", n.invoice_payment(1e-9),
           finer_than_a_sen("0.000000001")},
          {"bill payment of 1.000,005", "record_bill_payment", n.bill_payment(1000.005), finer_than_a_sen("1000.005")},
          {"expense of 0,004", "create_expense", n.expense(0.004), finer_than_a_sen("0.004")},
          {"expense of 150.000,125", "create_expense", n.expense(150000.125), finer_than_a_sen("150000.125")},
          {"recurring expense of 0,004", "create_scheduled_transaction", n.scheduled(0.004, 1),
           finer_than_a_sen("0.004")},
          {"journal entry of 0,004", "create_journal_entry", n.entry(0.004, 0.004), finer_than_a_sen("0.004")},
          {"journal entry of 0,005", "create_journal_entry", n.entry(0.005, 0.005), finer_than_a_sen("0.005")},
          {"adjustment of 0,000000001", "create_adjustment_entry", n.entry(1e-9, 1e-9),
           finer_than_a_sen("0.000000001")},
          {"asset costing 0,004", "create_fixed_asset", n.asset(0.004, 12, 0), finer_than_a_sen("0.004")},
          {"salvage value of 0,004", "create_fixed_asset", n.asset(1000, 12, 0.004), finer_than_a_sen("0.004")},
          // Ten trillion rupiah and beyond, at every door money enters by.
          {"invoice price", "create_invoice", n.invoice(NumberCalls::line(1, 1e13)), above_ceiling("10000000000000")},
          {"invoice total of two halves", "create_invoice", n.invoice(two_halves), above_ceiling("10000000000000")},
          {"bill price", "create_bill", n.bill(NumberCalls::line(1, 1e13)), above_ceiling("10000000000000")},
          {"expense", "create_expense", n.expense(1e13), above_ceiling("10000000000000")},
          {"invoice payment", "record_invoice_payment", n.invoice_payment(1e13), above_ceiling("10000000000000")},
          {"bill payment", "record_bill_payment", n.bill_payment(12345678901234.5), above_ceiling("12345678901234.5")},
          {"journal entry", "create_journal_entry", n.entry(1e13, 1e13), above_ceiling("10000000000000")},
          {"adjustment", "create_adjustment_entry", n.entry(1e13, 1e13), above_ceiling("10000000000000")},
          {"recurring amount", "create_scheduled_transaction", n.scheduled(1e13, 1), above_ceiling("10000000000000")},
          {"asset cost", "create_fixed_asset", n.asset(1e13, 12, 0), above_ceiling("10000000000000")},
          {"product cost", "create_product", n.product(1e13, 0, 1), above_ceiling("10000000000000")},
          {"selling price", "create_product", n.product(0, 1e13, 1), above_ceiling("10000000000000")},
          {"purchase cost", "record_product_purchase", n.purchase(1, 1e13), above_ceiling("10000000000000")},
          {"tax payment", "mark_tax_paid", n.tax_mark(2025, 1, 1e13), above_ceiling("10000000000000")},
      });
}

// The edges of those readers: a sen is money, and so is the largest amount
// below ten trillion; a price or a cost keeps what its quantity needs.
TEST(CommandTable, MoneyAtTheEdgeOfItsReadersIsTaken) {
  TwoBooks t;
  NumberCalls n{t};
  // One sen below the ceiling. Doubles of this size lie about 0.002 apart, so two decimals still
  // come through and the total can be compared exactly.
  constexpr double kLargest = 9999999999999.99;
  const Json invoice = t.app.ok("create_invoice", n.invoice(NumberCalls::line(1, kLargest)));
  EXPECT_EQ(invoice["total_amount"], kLargest);
  // One sen leaves the invoice open, and the rest settles it. kLargest - 0.01 still reads as
  // 9999999999999.98, so it is not refused as finer than a sen, and the two payments must add up
  // to the total for "paid" to come back.
  EXPECT_EQ(t.app.ok("record_invoice_payment", n.invoice_payment(invoice["id"].get<std::string>(), 0.01)), "partial");
  EXPECT_EQ(t.app.ok("record_invoice_payment", n.invoice_payment(invoice["id"].get<std::string>(), kLargest - 0.01)), "paid");
  // A price finer than a sen, of a quantity that makes it whole; a total
  // whose lines leave a fraction is rounded to the sen, half away from zero.
  const Json bill = t.app.ok("create_bill", n.bill(NumberCalls::line(8, 0.125)));
  // 8 × 0.125 = 1.00, so the fine price leaves nothing to round.
  EXPECT_EQ(bill["total_amount"], 1);
  // Rounding this half down would make the total 0, and the bill would be refused as having no
  // value.
  EXPECT_EQ(t.app.ok("create_bill", n.bill(NumberCalls::line(1, 0.005)))["total_amount"], 0.01);
  // 3 × 333.333 = 999.999, which rounds to 1000.00.
  EXPECT_EQ(t.app.ok("create_invoice", n.invoice(NumberCalls::line(3, 333.333)))["total_amount"], 1000);
  EXPECT_EQ(t.app.ok("create_fixed_asset", n.asset(0.01, 12, 0))["acquisition_cost"], 0.01);
  // An amount of 0 is taken here, unlike for an expense or an invoice payment. The command replies
  // with null.
  EXPECT_EQ(t.app.ok("mark_tax_paid", n.tax_mark(2025, 4, 0)), nullptr);
  EXPECT_EQ(t.app.ok("create_expense", n.expense(0.01))["amount"], 0.01);
  EXPECT_EQ(t.app.ok("create_expense", n.expense(kLargest))["amount"], kLargest);
  // A unit cost is not rounded to the sen: the average over 2 pieces comes back with all four
  // decimals.
  EXPECT_EQ(t.app.ok("create_product", n.product(12345.6789, 0, 2))["average_cost"], 12345.6789);
  // Money is judged as written: what binary arithmetic leaves of a sum in
  // sen, written out, is a fraction of a sen (0.1 + 0.2 is
  // 0.30000000000000004); a form rounds a sum to the sen before it sends it.
  EXPECT_EQ(t.app.call("create_expense", n.expense(0.1 + 0.2)).text,
            "Jumlah tidak valid: 0.30000000000000004 (paling banyak dua angka di belakang koma)");
}

TEST(CommandTable, DatesThatNameNoDayAreRefusedByReadsAndWrites) {
  TwoBooks t;
  const std::string org = t.a.org;
  // One path serves every export below, the CSV ones too, so a single look at the end tells
  // whether one of them wrote a file.
  const std::string pdf = (t.app.user_dir() / "laporan.pdf").string();
  // Commands name their period differently, with periodStart and periodEnd or with startDate and
  // endDate, so the keys are passed along with the dates.
  auto period = [&](const char* start_key, const char* end_key, const char* start, const char* end) {
    return Json{{"organizationId", org}, {start_key, start}, {end_key, end}};
  };
  auto export_input = [&](const char* start, const char* end) {
    return Json{{"input", {{"organization_id", org}, {"start_date", start}, {"end_date", end},
                           {"file_path", pdf}}}};
  };
  // Where a case has two dates just one is bad, in some the start and in others the end, and the
  // text quotes it as it came. A date must be written YYYY-MM-DD and exist: 2025 is no leap year,
  // so 29 February is refused like 31 April, and so are month 00 and year 0000. "2025-3-1" would
  // name a real day but lacks its leading zeros. An empty date is refused too, not taken as an
  // open end.
  expect_refusals_change_nothing(
      t.app,
      {
          {"depreciation up to month 13", "run_depreciation", {{"organizationId", org}, {"upToDate", "2025-13-01"}},
           "Tanggal tidak valid: 2025-13-01"},
          {"depreciation up to year 10000", "run_depreciation",
           {{"organizationId", org}, {"upToDate", "10000-01-01"}}, "Tanggal tidak valid: 10000-01-01"},
          {"asset acquired on 30 February", "create_fixed_asset",
           {{"input", {{"organization_id", org}, {"name", "Etalase"}, {"category", "equipment"},
                       {"acquisition_date", "2025-02-30"}, {"acquisition_cost", 1000}, {"useful_life_months", 12}}}},
           "Tanggal tidak valid: 2025-02-30"},
          {"tax paid on no date", "mark_tax_paid",
           {{"input", {{"organization_id", org}, {"year", 2025}, {"month", 2}, {"amount", 1000},
                       {"paid_date", "abc"}}}},
           "Tanggal tidak valid: abc"},
          {"period lock of a date", "is_period_closed", {{"organizationId", org}, {"date", "2025-02-29"}},
           "Tanggal tidak valid: 2025-02-29"},
          {"unlocking a period", "unlock_period", period("periodStart", "periodEnd", "2025-03-01", "2025-03-32"),
           "Tanggal tidak valid: 2025-03-32"},
          {"closing checklist", "get_closing_checklist", period("periodStart", "periodEnd", "2025-3-1", "2025-03-31"),
           "Tanggal tidak valid: 2025-3-1"},
          {"adjustment list", "list_adjustment_entries", period("periodStart", "periodEnd", "", "2025-03-31"),
           "Tanggal tidak valid: "},
          {"income statement", "generate_income_statement",
           period("startDate", "endDate", "2025-02-01", "2025-02-31"), "Tanggal tidak valid: 2025-02-31"},
          {"balance sheet", "generate_balance_sheet", {{"organizationId", org}, {"asOfDate", "31/03/2025"}},
           "Tanggal tidak valid: 31/03/2025"},
          {"trial balance", "generate_trial_balance", period("startDate", "endDate", "2025-00-01", "2025-03-31"),
           "Tanggal tidak valid: 2025-00-01"},
          {"general ledger", "generate_general_ledger",
           {{"organizationId", org}, {"accountId", t.a.cash}, {"startDate", "2025-01-01"}, {"endDate", "x"}},
           "Tanggal tidak valid: x"},
          {"cash flow", "generate_cash_flow", period("startDate", "endDate", "2025-01-01", "2025-04-31"),
           "Tanggal tidak valid: 2025-04-31"},
          {"income statement file", "export_income_statement_csv", export_input("2025-13-01", "2025-12-31"),
           "Tanggal tidak valid: 2025-13-01"},
          {"trial balance file", "export_trial_balance_csv", export_input("2025-01-01", "2025-13-01"),
           "Tanggal tidak valid: 2025-13-01"},
          {"cash flow file", "export_cash_flow_csv", export_input("0000-01-01", "2025-12-31"),
           "Tanggal tidak valid: 0000-01-01"},
          {"balance sheet file", "export_balance_sheet_csv",
           {{"input", {{"organization_id", org}, {"as_of_date", "2025-06-31"}, {"file_path", pdf}}}},
           "Tanggal tidak valid: 2025-06-31"},
          {"report PDF", "export_report_pdf",
           {{"input", {{"organization_id", org}, {"report_type", "income_statement"}, {"start_date", "2025-01-01"},
                       {"end_date", "akhir tahun"}, {"file_path", pdf}, {"organization_name", "Toko Satu"}}}},
           "Tanggal tidak valid: akhir tahun"},
          {"period validation", "get_ai_validation", period("periodStart", "periodEnd", "2025-02-30", "2025-03-31"),
           "Tanggal tidak valid: 2025-02-30"},
          {"bills awaiting an asset record", "list_bills_needing_amortization",
           period("periodStart", "periodEnd", "2025-01-01", "2025-1-31"), "Tanggal tidak valid: 2025-1-31"},
      });
  // The fingerprints speak for the database alone, so the disk is checked apart: a bad date has to
  // be refused before an export leaves a file behind.
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace bukira::command
