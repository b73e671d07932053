// The tables of a new file, the migration of a file written by an earlier
// version, and the constraints the commands rely on.

#include "db/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/books/organization.h"
#include "db/database.h"
#include "support/test_app.h"

namespace bukira::db {
namespace {

using testing::make_temp_dir;
using testing::TestApp;
using namespace std::chrono;

// Column lines read "name TYPE notnull default", the default "-" when there is none.
const std::vector<std::pair<std::string, std::vector<std::string>>> kTables = {
    {"organizations",
     {"id TEXT 0 -", "name TEXT 1 -", "business_type TEXT 1 -", "fiscal_year_start INTEGER 1 1",
      "currency TEXT 1 'IDR'", "tax_regime TEXT 1 'pph_final_05'",
      "onboarding_complete INTEGER 1 0", "created_at TEXT 1 -", "updated_at TEXT 1 -"}},
    {"accounts",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "code TEXT 1 -", "name TEXT 1 -",
      "account_type TEXT 1 -", "parent_id TEXT 0 -", "is_active INTEGER 1 1", "created_at TEXT 1 -",
      "updated_at TEXT 1 -"}},
    {"contacts",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "name TEXT 1 -", "contact_type TEXT 1 -",
      "email TEXT 0 -", "phone TEXT 0 -", "address TEXT 0 -", "tax_id TEXT 0 -",
      "created_at TEXT 1 -", "updated_at TEXT 1 -"}},
    {"journal_entries",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "entry_number INTEGER 1 -", "date TEXT 1 -",
      "description TEXT 1 -", "source_type TEXT 0 -", "source_id TEXT 0 -", "is_posted INTEGER 1 1",
      "created_at TEXT 1 -", "updated_at TEXT 1 -"}},
    {"journal_lines",
     {"id TEXT 0 -", "journal_entry_id TEXT 1 -", "account_id TEXT 1 -", "debit_amount REAL 1 0",
      "credit_amount REAL 1 0", "description TEXT 0 -"}},
    {"invoices",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "invoice_number TEXT 1 -", "contact_id TEXT 1 -",
      "date TEXT 1 -", "due_date TEXT 1 -", "status TEXT 1 'unpaid'", "total_amount REAL 1 0",
      "journal_entry_id TEXT 0 -", "notes TEXT 0 -", "created_at TEXT 1 -", "updated_at TEXT 1 -"}},
    {"invoice_lines",
     {"id TEXT 0 -", "invoice_id TEXT 1 -", "product_id TEXT 0 -", "description TEXT 1 -",
      "quantity REAL 1 -", "unit_price REAL 1 -", "amount REAL 1 -"}},
    {"products",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "name TEXT 1 -", "sku TEXT 0 -",
      "category TEXT 0 -", "unit TEXT 1 'pcs'", "average_cost REAL 1 0", "selling_price REAL 1 0",
      "quantity_on_hand REAL 1 0", "is_active INTEGER 1 1", "created_at TEXT 1 -",
      "updated_at TEXT 1 -", "stock_value REAL 1 0"}},
    {"closing_periods",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "period_type TEXT 1 -", "start_date TEXT 1 -",
      "end_date TEXT 1 -", "status TEXT 1 'open'", "closed_at TEXT 0 -",
      "closing_journal_entry_id TEXT 0 -"}},
    {"bills",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "bill_number TEXT 1 -", "contact_id TEXT 1 -",
      "date TEXT 1 -", "due_date TEXT 1 -", "status TEXT 1 'unpaid'", "total_amount REAL 1 0",
      "category TEXT 1 'expense'", "journal_entry_id TEXT 0 -", "notes TEXT 0 -",
      "created_at TEXT 1 -", "updated_at TEXT 1 -"}},
    {"bill_lines",
     {"id TEXT 0 -", "bill_id TEXT 1 -", "product_id TEXT 0 -", "description TEXT 1 -",
      "quantity REAL 1 -", "unit_price REAL 1 -", "amount REAL 1 -"}},
    {"bill_payments",
     {"id TEXT 0 -", "bill_id TEXT 1 -", "organization_id TEXT 1 -", "amount REAL 1 -",
      "date TEXT 1 -", "journal_entry_id TEXT 0 -", "notes TEXT 0 -", "created_at TEXT 1 -"}},
    {"invoice_payments",
     {"id TEXT 0 -", "invoice_id TEXT 1 -", "organization_id TEXT 1 -", "amount REAL 1 -",
      "date TEXT 1 -", "journal_entry_id TEXT 0 -", "notes TEXT 0 -", "created_at TEXT 1 -"}},
    {"fixed_assets",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "name TEXT 1 -", "asset_code TEXT 1 -",
      "category TEXT 1 -", "acquisition_date TEXT 1 -", "acquisition_cost REAL 1 -",
      "useful_life_months INTEGER 1 -", "depreciation_method TEXT 1 'straight_line'",
      "salvage_value REAL 1 0", "status TEXT 1 'active'", "notes TEXT 0 -", "created_at TEXT 1 -",
      "updated_at TEXT 1 -", "asset_type TEXT 1 'fixed'", "source_bill_id TEXT 0 -"}},
    {"asset_depreciation",
     {"id TEXT 0 -", "asset_id TEXT 1 -", "journal_entry_id TEXT 0 -", "period_date TEXT 1 -",
      "amount REAL 1 -", "created_at TEXT 1 -"}},
    {"notifications",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "notification_type TEXT 1 -", "title TEXT 1 -",
      "message TEXT 1 -", "reference_type TEXT 0 -", "reference_id TEXT 0 -", "is_read INTEGER 1 0",
      "created_at TEXT 1 -"}},
    {"bank_accounts",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "account_id TEXT 1 -", "name TEXT 1 -",
      "bank_name TEXT 0 -", "account_number TEXT 0 -", "created_at TEXT 1 -",
      "updated_at TEXT 1 -"}},
    {"bank_transactions",
     {"id TEXT 0 -", "bank_account_id TEXT 1 -", "date TEXT 1 -", "description TEXT 1 -",
      "amount REAL 1 -", "reconciled_journal_entry_id TEXT 0 -", "import_batch_id TEXT 0 -",
      "created_at TEXT 1 -", "reference TEXT 0 -", "time_of_day TEXT 0 -"}},
    {"tax_payments",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "year INTEGER 1 -", "month INTEGER 1 -",
      "amount REAL 1 -", "paid_date TEXT 1 -", "notes TEXT 0 -", "created_at TEXT 1 -"}},
    {"audit_log",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "timestamp TEXT 1 -", "action TEXT 1 -",
      "entity_type TEXT 1 -", "entity_id TEXT 0 -", "description TEXT 1 -", "user_id TEXT 0 -"}},
    {"scheduled_transactions",
     {"id TEXT 0 -", "organization_id TEXT 1 -", "description TEXT 1 -", "account_code TEXT 1 -",
      "amount REAL 1 -", "frequency TEXT 1 'monthly'", "day_of_month INTEGER 1 1",
      "next_due_date TEXT 1 -", "is_active INTEGER 1 1", "created_at TEXT 1 -",
      "updated_at TEXT 1 -"}},
};

// Every reference "table.column -> table.column"; none has an action.
const std::vector<std::string> kReferences = {
    "accounts.organization_id -> organizations.id",
    "accounts.parent_id -> accounts.id",
    "asset_depreciation.asset_id -> fixed_assets.id",
    "asset_depreciation.journal_entry_id -> journal_entries.id",
    "bank_accounts.account_id -> accounts.id",
    "bank_accounts.organization_id -> organizations.id",
    "bank_transactions.bank_account_id -> bank_accounts.id",
    "bank_transactions.reconciled_journal_entry_id -> journal_entries.id",
    "bill_lines.bill_id -> bills.id",
    "bill_payments.bill_id -> bills.id",
    "bill_payments.journal_entry_id -> journal_entries.id",
    "bill_payments.organization_id -> organizations.id",
    "bills.contact_id -> contacts.id",
    "bills.journal_entry_id -> journal_entries.id",
    "bills.organization_id -> organizations.id",
    "closing_periods.closing_journal_entry_id -> journal_entries.id",
    "closing_periods.organization_id -> organizations.id",
    "contacts.organization_id -> organizations.id",
    "fixed_assets.organization_id -> organizations.id",
    "invoice_lines.invoice_id -> invoices.id",
    "invoice_payments.invoice_id -> invoices.id",
    "invoice_payments.journal_entry_id -> journal_entries.id",
    "invoice_payments.organization_id -> organizations.id",
    "invoices.contact_id -> contacts.id",
    "invoices.journal_entry_id -> journal_entries.id",
    "invoices.organization_id -> organizations.id",
    "journal_entries.organization_id -> organizations.id",
    "journal_lines.account_id -> accounts.id",
    "journal_lines.journal_entry_id -> journal_entries.id",
    "notifications.organization_id -> organizations.id",
    "products.organization_id -> organizations.id",
    "scheduled_transactions.organization_id -> organizations.id",
    "tax_payments.organization_id -> organizations.id",
};

// Collects the first column of each row the query yields, so callers put everything they want to
// compare into one text expression. Failures are recorded with EXPECT, not ASSERT, because ASSERT
// can only be used in a function returning void; the caller goes on with whatever rows were read
// up to that point.
std::vector<std::string> texts(Connection& conn, const std::string& sql) {
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt) << sql << ": " << stmt.error().message;
  std::vector<std::string> out;
  // The statement must not be stepped when preparing failed. The caller then gets an empty list,
  // which by itself looks the same as a query without rows; the EXPECT above is what marks the
  // test as failed.
  if (!stmt) return out;
  while (true) {
    auto row = stmt->step();
    EXPECT_TRUE(row) << sql << ": " << row.error().message;
    // Two ends share this exit: a step that failed, and a step that succeeded but has no further
    // row. The first operand must be tested first, since the row flag can be read only from a
    // successful step.
    if (!row || !*row) return out;
    out.push_back(stmt->text_or_empty(0));
  }
}

// Gives one line per column in the form the tables at the top use, for example "currency TEXT 1
// 'IDR'". SQLite reports a default as the SQL text it was declared with, so text defaults keep
// their quotes here and numbers have none.
std::vector<std::string> columns_of(Connection& conn, const std::string& table) {
  // The coalesce is needed because joining with NULL makes the whole line NULL, and a column
  // without a default has NULL there. The name notnull is quoted because it is also an SQL
  // keyword. Ordering by cid gives the columns as the table holds them, so a moved column shows as
  // a difference.
  return texts(
      conn,
      "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || coalesce(dflt_value, '-') "
      "FROM pragma_table_info('" +
          table + "') ORDER BY cid");
}

std::vector<std::string> column_names(Connection& conn, const std::string& table) {
  return texts(conn, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Every row of a table as text, in storage order, with the given columns.
std::vector<std::string> dump_table(Connection& conn, const std::string& table,
                                    const std::vector<std::string>& columns) {
  // Builds a single expression out of all columns, since texts reads only the first result column.
  // For id and sku it becomes quote("id") || '|' || quote("sku"), and a row with p1 and no sku
  // reads 'p1'|NULL.
  std::string select;
  for (const auto& column : columns) {
    if (!select.empty()) select += " || '|' || ";
    // quote() turns NULL into the word NULL and puts text in quotes. Without it one NULL would
    // blank out the whole row, and an empty text could not be told from a missing one.
    select += "quote(\"" + column + "\")";
  }
  // NOT INDEXED walks the table itself: rowid order, or key order for a table without rowids.
  return texts(conn, "SELECT " + select + " FROM \"" + table + "\" NOT INDEXED");
}

// The form for whole tables. Use the one with a column list when two files hold the same table
// with different columns, as the migration test does.
std::vector<std::string> dump_table(Connection& conn, const std::string& table) {
  return dump_table(conn, table, column_names(conn, table));
}

// The whole file: its schema text and every row of every table.
std::map<std::string, std::vector<std::string>> dump_database(Connection& conn) {
  // The key "(schema)" shares the map with the table names, so comparing two maps compares
  // structure and content in one step.
  std::map<std::string, std::vector<std::string>> out;
  // Indexes that SQLite makes for UNIQUE and PRIMARY KEY constraints have no SQL text, hence the
  // coalesce. Ordering by type and name keeps the text independent of the order in which objects
  // were created.
  out["(schema)"] =
      texts(conn,
            "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master "
            "ORDER BY type, name");
  // The table list comes from the file itself, so a table that appears or disappears between two
  // dumps changes the map's keys and fails the comparison.
  for (const auto& table : texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table'"))
    out[table] = dump_table(conn, table);
  return out;
}

// A clock that moves one second forward at each reading.
Clock stepping_clock(TimePoint start) {
  // The time lives behind a shared pointer so that copies of the clock advance one common time
  // instead of each starting again. It also lets the lambda change the time without being mutable.
  auto next = std::make_shared<TimePoint>(start);
  return Clock([next] {
    const TimePoint now = *next;
    *next += 1s;
    // Returns the time from before the step: a start of 09:00:00 reads 09:00:00, then 09:00:01,
    // then 09:00:02. Two values are therefore equal only if they come from the same reading.
    return now;
  });
}

// Owns a temporary directory and removes it with its contents at the end of the test. Declare it
// before any state opened in it: locals are destroyed in reverse order, so the database is closed
// before its file goes.
struct Folder {
  std::filesystem::path dir = make_temp_dir();
  ~Folder() { std::filesystem::remove_all(dir); }
};

// Opens or creates the database in the directory, which is how the tests below run the schema
// setup again on an existing file. Returns null after recording the failure, so each caller
// asserts on the pointer before using it.
std::unique_ptr<DbState> start(const std::filesystem::path& dir, Clock clock = Clock()) {
  auto state = init_database(dir, std::move(clock));
  EXPECT_TRUE(state) << state.error().message;
  return state ? std::move(state).value() : nullptr;
}

// Compares a fresh file with the expected lists column by column, then checks the complete list of
// tables. A new table needs both its column check and its place in expected_tables.
TEST(InitSchema, NewFileHasEveryTableWithItsColumnsInOrder) {
  TestApp app;
  // Has to outlive conn, which is only a reference obtained through it.
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  auto& conn = db->conn();

  // Filled in creation order, because it is compared with the catalogue in that order at the end.
  // The order of kTables is thus part of the expectation, not a matter of layout.
  std::vector<std::string> expected_tables;
  for (const auto& [table, columns] : kTables) {
    expected_tables.push_back(table);
    // Compares as an ordered list, so a column inserted in the middle fails as much as a missing
    // one. The table name in the message tells which pass of the loop failed.
    EXPECT_EQ(columns_of(conn, table), columns) << table;
  }
  // The pulled records' own tables, keyed by what they refer to, and the
  // entries runs posted until the page takes them.
  expected_tables.push_back("account_aliases");
  EXPECT_EQ(columns_of(conn, "account_aliases"),
            (std::vector<std::string>{"organization_id TEXT 1 -", "remote_id TEXT 1 -", "account_id TEXT 1 -"}));
  // The log of stock movements, each booked by its entry (or by none: an
  // opening), with the figures the replay left after it; its place in the
  // replay's order is a generated column, which table_info leaves out.
  expected_tables.push_back("stock_movements");
  EXPECT_EQ(columns_of(conn, "stock_movements"),
            (std::vector<std::string>{"id TEXT 0 -", "organization_id TEXT 1 -", "product_id TEXT 1 -",
                                      "quantity REAL 1 -", "unit_cost REAL 1 0", "enters_average INTEGER 1 0",
                                      "kind TEXT 1 -", "journal_entry_id TEXT 0 -", "created_at TEXT 1 -",
                                      "moved REAL 0 -", "on_hand REAL 0 -", "average REAL 0 -",
                                      "counted REAL 0 -", "reverses TEXT 0 -", "need REAL 0 -",
                                      "value REAL 0 -"}));
  // table_xinfo also lists generated columns, and its hidden value 2 means a virtual one: computed
  // when read, not stored in the row. A stored generated column would report 3 and fail here.
  EXPECT_EQ(texts(conn, "SELECT name || ' ' || hidden FROM pragma_table_xinfo('stock_movements') WHERE hidden <> 0"),
            std::vector<std::string>{"place 2"});
  // The organisation is the only reference the engine checks for a movement. The product, the
  // entry and the reversed movement are plain text columns here, so a movement may name one that
  // does not exist without the insert failing.
  EXPECT_EQ(texts(conn, "SELECT \"from\" || ' -> ' || \"table\" FROM pragma_foreign_key_list('stock_movements')"),
            std::vector<std::string>{"organization_id -> organizations"});
  expected_tables.push_back("pending_remote_changes");
  // The organisation may be NULL here, unlike in the other tables of this group, so queries that
  // filter by organisation do not find such a row.
  EXPECT_EQ(columns_of(conn, "pending_remote_changes"),
            (std::vector<std::string>{"entity_type TEXT 1 -", "entity_id TEXT 1 -", "organization_id TEXT 0 -",
                                      "action TEXT 1 -", "data TEXT 1 -", "timestamp TEXT 1 -", "reason TEXT 1 -",
                                      "refused_at TEXT 1 -"}));
  expected_tables.push_back("deleted_rows");
  EXPECT_EQ(columns_of(conn, "deleted_rows"),
            (std::vector<std::string>{"entity_type TEXT 1 -", "entity_id TEXT 1 -", "organization_id TEXT 1 -",
                                      "data TEXT 1 -", "deleted_here INTEGER 1 -", "deleted_at TEXT 1 -"}));
  expected_tables.push_back("shared_rows");
  EXPECT_EQ(columns_of(conn, "shared_rows"),
            (std::vector<std::string>{"entity_type TEXT 1 -", "entity_id TEXT 1 -", "organization_id TEXT 1 -"}));
  expected_tables.push_back("run_entries");
  EXPECT_EQ(columns_of(conn, "run_entries"),
            (std::vector<std::string>{"organization_id TEXT 1 -", "run_kind TEXT 1 -", "position INTEGER 1 -",
                                      "entry_id TEXT 1 -"}));
  expected_tables.push_back("number_claims");
  // The two blanks in "number  1 -" are intended: the column has no declared type, so the type
  // part between them is empty. SQLite then converts nothing on storing, and a text number such as
  // INV-0001 and an integer one each keep their own type.
  EXPECT_EQ(columns_of(conn, "number_claims"),
            (std::vector<std::string>{"organization_id TEXT 1 -", "kind TEXT 1 -", "id TEXT 1 -", "number  1 -",
                                      "held_here INTEGER 1 0"}));
  // In the order the base script creates them, then the derived tables, and
  // no others.
  expected_tables.push_back("account_month_totals");
  // The sums are keyed by account and month, and both start at 0 through their defaults, so a row
  // can be inserted before any amount is known.
  EXPECT_EQ(columns_of(conn, "account_month_totals"),
            (std::vector<std::string>{"account_id TEXT 1 -", "month TEXT 1 -", "debit_total REAL 1 0",
                                      "credit_total REAL 1 0"}));
  expected_tables.push_back("entry_day_counts");
  EXPECT_EQ(columns_of(conn, "entry_day_counts"),
            (std::vector<std::string>{"organization_id TEXT 1 -", "date TEXT 1 -", "entries INTEGER 1 0",
                                      "other_numbers INTEGER 1 0"}));
  expected_tables.push_back("cash_flow_lines");
  EXPECT_EQ(columns_of(conn, "cash_flow_lines"),
            (std::vector<std::string>{"entry_id TEXT 1 -", "line_row INTEGER 1 -", "account_id TEXT 1 -",
                                      "date TEXT 1 -", "outflow INTEGER 1 -", "counterpart_id TEXT 1 -",
                                      "description TEXT 1 -", "amount REAL 1 -"}));
  expected_tables.push_back("cash_flow_sums");
  // Holds the grouping columns of cash_flow_lines without the entry, plus the number of lines and
  // the first row.
  EXPECT_EQ(columns_of(conn, "cash_flow_sums"),
            (std::vector<std::string>{"account_id TEXT 1 -", "date TEXT 1 -", "outflow INTEGER 1 -",
                                      "counterpart_id TEXT 1 -", "description TEXT 1 -", "amount REAL 1 -",
                                      "lines INTEGER 1 -", "first_row INTEGER 1 -"}));
  // In a new file the catalogue's rowid follows creation, so this checks the order as well as the
  // set. An extra table, or one created earlier or later than listed, fails although its columns
  // are right.
  EXPECT_EQ(texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
            expected_tables);
  // Fourteen columns of the older layout plus asset_type and source_bill_id; the migration test
  // expects the same count in a file that started with fourteen.
  EXPECT_EQ(column_names(conn, "fixed_assets").size(), 16u);

  // The primary key is id everywhere.
  for (const auto& [table, columns] : kTables)
    EXPECT_EQ(texts(conn, "SELECT name FROM pragma_table_info('" + table + "') WHERE pk > 0"),
              std::vector<std::string>{"id"})
        << table;

  // No organisation, so nothing was back-filled; the file carries no version.
  EXPECT_EQ(conn.query_int("SELECT COUNT(*) FROM accounts").value(), 0);
  // Zero is also what SQLite reports when the value was never set. A start thus cannot learn the
  // age of a file from this number and has to look at the tables, columns and indexes it finds.
  EXPECT_EQ(conn.query_int("PRAGMA user_version").value(), 0);
}

// Reads the constraints back from the engine instead of from the script's text, so it checks what
// SQLite really enforces. Only the tables in kTables are visited; the references and UNIQUE
// constraints of the derived and remote tables are outside both lists.
TEST(InitSchema, ReferencesAndUniqueConstraints) {
  TestApp app;
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  auto& conn = db->conn();

  std::vector<std::string> references;
  for (const auto& [table, columns] : kTables) {
    for (const auto& line :
         texts(conn,
               "SELECT \"from\" || ' -> ' || \"table\" || '.' || \"to\" || ' ' || "
               "on_update || ' ' || on_delete FROM pragma_foreign_key_list('" +
                   table + "')")) {
      // A line arrives as "parent_id -> accounts.id NO ACTION NO ACTION", update action first,
      // then delete action. A cascade on either side breaks the ending and stops the test.
      const std::string suffix = " NO ACTION NO ACTION";
      ASSERT_TRUE(line.ends_with(suffix)) << table << ": " << line;
      // Cuts the checked ending off and puts the table in front, giving "accounts.parent_id ->
      // accounts.id". The assertion above guarantees that the line is at least as long as the
      // suffix, so the subtraction cannot wrap around.
      references.push_back(table + "." + line.substr(0, line.size() - suffix.size()));
    }
  }
  std::sort(references.begin(), references.end());
  EXPECT_EQ(references, kReferences);

  std::vector<std::string> uniques;
  for (const auto& [table, columns] : kTables) {
    // Origin 'u' selects indexes that come from a UNIQUE constraint. Primary keys have origin 'pk'
    // and indexes made by CREATE INDEX have 'c', so neither appears in this list.
    for (const auto& index :
         texts(conn, "SELECT name FROM pragma_index_list('" + table + "') WHERE origin = 'u'")) {
      std::string cols;
      // The automatic index has a generated name that says nothing about its columns, so they are
      // read from it in key order and joined, giving for example accounts(organization_id,code).
      for (const auto& c :
           texts(conn, "SELECT name FROM pragma_index_info('" + index + "') ORDER BY seqno"))
        cols += (cols.empty() ? "" : ",") + c;
      uniques.push_back(table + "(" + cols + ")");
    }
  }
  std::sort(uniques.begin(), uniques.end());
  // Each of these is unique within one organisation, so two organisations may both have an account
  // 1-1000. Bills are not in the list: their table by itself accepts the same bill number twice.
  EXPECT_EQ(uniques, (std::vector<std::string>{"accounts(organization_id,code)",
                                               "invoices(organization_id,invoice_number)",
                                               "journal_entries(organization_id,entry_number)",
                                               "tax_payments(organization_id,year,month)"}));
}

// An insert into a table with triggers makes the foreign-key check look for
// child rows of the new row; a reference to an entry without an index would
// read its whole table on every posting.
TEST(InitSchema, EveryReferenceToAnEntryIsIndexed) {
  TestApp app;
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  auto& conn = db->conn();
  // Counts the references found, so that a loop which matched nothing cannot pass.
  size_t references = 0;
  for (const auto& [table, columns] : kTables) {
    for (const auto& column :
         texts(conn, "SELECT \"from\" FROM pragma_foreign_key_list('" + table + "') WHERE \"table\" = "
                     "'journal_entries'")) {
      ++references;
      // Position 0 matters: SQLite can look up rows by this column only through an index that
      // begins with it. One that holds the column in second place would not spare the check from
      // reading the table.
      const auto leading = texts(conn, "SELECT il.name FROM pragma_index_list('" + table +
                                           "') il JOIN pragma_index_info(il.name) ii ON ii.seqno = 0 WHERE "
                                           "ii.name = '" + column + "'");
      EXPECT_FALSE(leading.empty()) << table << "." << column;
    }
  }
  // A lower bound, so a new table with a reference does not break the test, while a misspelt table
  // name in the query above would.
  EXPECT_GE(references, 8u);  // journal_lines and the seven documents, payments and schedules
}

// A file whose lines are indexed by entry without their account (as earlier
// versions left it) gets the index with the account in its place, its lines
// unchanged.
TEST(InitSchema, EntryIndexOfAnEarlierFileGainsTheAccount) {
  Folder folder;
  // Yields "index:column,column" for each matching index. The LIKE prefix fits the old name as
  // well as the new one, so an old index left beside its replacement shows up as a second element.
  const std::string lines_index =
      "SELECT il.name || ':' || group_concat(ii.name, ',') FROM pragma_index_list('journal_lines') il "
      "JOIN pragma_index_info(il.name) ii WHERE il.origin = 'c' AND il.name LIKE 'idx_journal_lines_entry%' "
      "GROUP BY il.name";
  std::vector<std::string> lines;
  {
    // The inner block ends the first session: the lock is released first, then the state, and the
    // file is closed before it is opened again below.
    auto state = start(folder.dir);
    ASSERT_TRUE(state);
    // The command works on the state and not on a connection, so it runs before this test takes
    // the lock for its own statements.
    ASSERT_TRUE(commands::create_organization(*state, {"Toko Maju", "dagang", std::nullopt}));
    auto db = state->lock();
    auto& conn = db->conn();
    // Puts the file back into the older form by hand: the index with the account goes and the
    // shorter one takes its place under its own name.
    ASSERT_TRUE(conn.execute_batch(
        "DROP INDEX idx_journal_lines_entry_account; "
        "CREATE INDEX idx_journal_lines_entry ON journal_lines(journal_entry_id, debit_amount, credit_amount);"));
    // Checks the setup. Without this, a batch that left the new index in place would let the test
    // pass with no migration done.
    EXPECT_EQ(texts(conn, lines_index),
              std::vector<std::string>{"idx_journal_lines_entry:journal_entry_id,debit_amount,credit_amount"});
    // The dump walks the table in rowid order, so the two copies can be compared although the file
    // has a different index each time.
    lines = dump_table(conn, "journal_lines");
  }
  auto state = start(folder.dir);
  ASSERT_TRUE(state);
  auto db = state->lock();
  // Exactly one element is expected: the old index must be gone, not only joined by the new one.
  // The account comes last, so the leading columns serve the same lookups as before.
  EXPECT_EQ(texts(db->conn(), lines_index),
            std::vector<std::string>{
                "idx_journal_lines_entry_account:journal_entry_id,debit_amount,credit_amount,account_id"});
  EXPECT_EQ(dump_table(db->conn(), "journal_lines"), lines);
}

// Claims kept before the book marked which were its own say nothing of it:
// each gains the mark unset, and keeps its number.
TEST(InitSchema, ClaimsOfAnEarlierFileGainTheirMarkUnset) {
  Folder folder;
  {
    auto state = start(folder.dir);
    ASSERT_TRUE(state);
    auto db = state->lock();
    // The table is rebuilt without held_here, and one claim goes in. The file has no organisation
    // and no invoice inv-1, so the claim must survive on its own and not because a document stands
    // behind it.
    ASSERT_TRUE(db->conn().execute_batch(
        "DROP TABLE number_claims; CREATE TABLE number_claims (organization_id TEXT NOT NULL, kind TEXT NOT NULL, "
        "id TEXT NOT NULL, number NOT NULL, PRIMARY KEY (organization_id, kind, id), UNIQUE (organization_id, kind, "
        "number)) WITHOUT ROWID; INSERT INTO number_claims VALUES ('org-a', 'invoice', 'inv-1', 'INV-0001');"));
  }
  auto state = start(folder.dir);
  ASSERT_TRUE(state);
  auto db = state->lock();
  // The mark is 0 here, but 1 for the claims that the migration test sees a start make from stored
  // bills. A claim already in the file is carried over and not taken for this book's own.
  EXPECT_EQ(texts(db->conn(), "SELECT id || ' ' || number || ' ' || held_here FROM number_claims"),
            std::vector<std::string>{"inv-1 INV-0001 0"});
}

// Runs three starts on one file with clocks a year apart. A start that rewrote a row with the
// current time, or rebuilt part of the schema differently, would make the dumps differ.
TEST(InitSchema, SecondStartChangesNothing) {
  Folder folder;
  std::map<std::string, std::vector<std::string>> first;
  {
    auto state = start(folder.dir, stepping_clock(sys_days{2025y / January / 1}));
    ASSERT_TRUE(state);
    ASSERT_TRUE(commands::create_organization(*state, {"Toko Maju", "dagang", std::nullopt}));
    auto db = state->lock();
    ASSERT_TRUE(db);
    // An organisation stored without any account, as another program might leave it.
    ASSERT_TRUE(db->conn().execute(
        "INSERT INTO organizations (id, name, business_type, created_at, updated_at) "
        "VALUES ('bare', 'A', 'jasa', 't', 't')"));
    // Taken while the bare organisation still has no accounts, because the start that fills them
    // in has already run in this session. The gap is left for the next start.
    first = dump_database(db->conn());
  }
  std::map<std::string, std::vector<std::string>> second;
  {
    auto state = start(folder.dir, stepping_clock(sys_days{2026y / January / 1}));
    ASSERT_TRUE(state);
    auto db = state->lock();
    ASSERT_TRUE(db);
    second = dump_database(db->conn());
  }
  // The organisation with the default chart gained nothing; the bare one its three accounts.
  EXPECT_EQ(second["accounts"].size(), first["accounts"].size() + 3);
  // Added accounts get the highest rowids and the dump is in rowid order, so cutting the list to
  // its old length removes just the three new rows. What remains must equal the first dump, schema
  // included.
  second["accounts"].resize(first["accounts"].size());
  EXPECT_EQ(second, first);

  auto state = start(folder.dir, stepping_clock(sys_days{2027y / January / 1}));
  ASSERT_TRUE(state);
  auto db = state->lock();
  ASSERT_TRUE(db);
  auto third = dump_database(db->conn());
  // Cuts off the same three accounts the second start added. This would also hide any the third
  // start added, which is why the count for the bare organisation is checked separately below.
  third["accounts"].resize(first["accounts"].size());
  EXPECT_EQ(third, first);
  // Still three and not six: the missing accounts are filled in once, and a later start finds them
  // present.
  EXPECT_EQ(
      db->conn().query_int("SELECT COUNT(*) FROM accounts WHERE organization_id = 'bare'").value(),
      3);
}

// A file as an earlier version left it: bills without category, products
// without selling_price and category, fixed assets without their two late
// columns, several tables missing entirely.
const char* const kOlderFile = R"SQL(
CREATE TABLE organizations (
    id TEXT PRIMARY KEY, name TEXT NOT NULL, business_type TEXT NOT NULL,
    fiscal_year_start INTEGER NOT NULL DEFAULT 1, currency TEXT NOT NULL DEFAULT 'IDR',
    tax_regime TEXT NOT NULL DEFAULT 'pph_final_05', onboarding_complete INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE accounts (
    id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES organizations(id), code TEXT NOT NULL,
    name TEXT NOT NULL,
    account_type TEXT NOT NULL CHECK(account_type IN ('asset','liability','equity','revenue','expense')),
    parent_id TEXT REFERENCES accounts(id), is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL, UNIQUE(organization_id, code));
CREATE TABLE contacts (
    id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES organizations(id), name TEXT NOT NULL,
    contact_type TEXT NOT NULL CHECK(contact_type IN ('customer','supplier','both')), email TEXT, phone TEXT,
    address TEXT, tax_id TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE bills (
    id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES organizations(id), bill_number TEXT NOT NULL,
    contact_id TEXT NOT NULL REFERENCES contacts(id), date TEXT NOT NULL, due_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'unpaid' CHECK(status IN ('unpaid','partial','paid')),
    total_amount REAL NOT NULL DEFAULT 0, journal_entry_id TEXT, notes TEXT,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE products (
    id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES organizations(id), name TEXT NOT NULL,
    sku TEXT, unit TEXT NOT NULL DEFAULT 'pcs', average_cost REAL NOT NULL DEFAULT 0,
    quantity_on_hand REAL NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE fixed_assets (
    id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES organizations(id), name TEXT NOT NULL,
    asset_code TEXT NOT NULL, category TEXT NOT NULL, acquisition_date TEXT NOT NULL,
    acquisition_cost REAL NOT NULL, useful_life_months INTEGER NOT NULL,
    depreciation_method TEXT NOT NULL DEFAULT 'straight_line', salvage_value REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active','disposed','fully_depreciated')),
    notes TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);

INSERT INTO organizations (id, name, business_type, onboarding_complete, created_at, updated_at) VALUES
    ('org-a', 'Lacks 1-6000', 'dagang', 1, '2023-01-01T00:00:00+00:00', '2023-01-01T00:00:00+00:00'),
    ('org-b', 'Renamed 1-4000', 'jasa', 1, '2023-01-02T00:00:00+00:00', '2023-01-02T00:00:00+00:00'),
    ('org-c', 'Lacks all three', 'jasa', 1, '2023-01-03T00:00:00+00:00', '2023-01-03T00:00:00+00:00'),
    ('org-d', 'Lacks all three too', 'kreatif', 0, '2023-01-04T00:00:00+00:00', '2023-01-04T00:00:00+00:00'),
    (NULL, 'Unreadable id, skipped', 'jasa', 0, '2023-01-05T00:00:00+00:00', '2023-01-05T00:00:00+00:00');
INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, created_at, updated_at)
VALUES
    ('a-kas', 'org-a', '1-1000', 'Kas', 'asset', NULL, 1, '2023-01-01T00:00:00+00:00', '2023-01-01T00:00:00+00:00'),
    ('a-inv', 'org-a', '1-4000', 'Persediaan', 'asset', NULL, 1, '2023-01-01T00:00:00+00:00',
     '2023-01-01T00:00:00+00:00'),
    ('a-fix', 'org-a', '1-7000', 'Aset Tetap', 'asset', 'a-kas', 1, '2023-01-01T00:00:00+00:00',
     '2023-01-01T00:00:00+00:00'),
    ('b-inv', 'org-b', '1-4000', 'Stok Barang', 'expense', NULL, 0, '2023-01-02T00:00:00+00:00',
     '2023-01-02T00:00:00+00:00'),
    ('b-rou', 'org-b', '1-6000', 'Sewa Dibayar Dimuka', 'asset', NULL, 1, '2023-01-02T00:00:00+00:00',
     '2023-01-02T00:00:00+00:00'),
    ('b-fix', 'org-b', '1-7000', 'Aset Tetap', 'asset', NULL, 0, '2023-01-02T00:00:00+00:00',
     '2023-01-02T00:00:00+00:00'),
    ('c-kas', 'org-c', '1-1000', 'Kas', 'asset', NULL, 1, '2023-01-03T00:00:00+00:00', '2023-01-03T00:00:00+00:00');
INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) VALUES
    ('k1', 'org-a', 'Pemasok', 'supplier', 't', 't');
INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, total_amount, created_at, updated_at)
VALUES
    ('bill-1', 'org-a', 'BILL-0001', 'k1', '2023-02-01', '2023-03-01', 500000, 't', 't'),
    ('bill-2', 'org-a', 'BILL-0002', 'k1', '2023-02-02', '2023-03-02', 750000.5, 't', 't');
INSERT INTO products (id, organization_id, name, sku, average_cost, quantity_on_hand, created_at, updated_at) VALUES
    ('p1', 'org-a', 'Kopi', 'KP-1', 12000, 10, 't', 't');
INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, acquisition_date, acquisition_cost,
                          useful_life_months, created_at, updated_at) VALUES
    ('fa1', 'org-a', 'Laptop', 'AST-001', 'equipment', '2023-01-15', 15000000, 48, 't', 't');
)SQL";

// A file whose account index of the lines carries their entry (as the
// previous version made it) gets the one with the amounts alone at the next
// start.
TEST(InitSchema, TheAccountIndexOfTheLinesLosesTheEntry) {
  // No journal lines are needed, since only the shape of the indexes is checked.
  Folder folder;
  {
    auto state = start(folder.dir, stepping_clock(sys_days{2025y / January / 1}));
    ASSERT_TRUE(state);
    auto db = state->lock();
    ASSERT_TRUE(db);
    // The old index has another name than its replacement, so the start has to drop one and create
    // the other; creating the new one if absent would leave both.
    ASSERT_TRUE(db->conn().execute_batch(
        "DROP INDEX idx_journal_lines_account; CREATE INDEX idx_journal_lines_account_entry ON "
        "journal_lines(account_id, debit_amount, credit_amount, journal_entry_id);"));
  }
  auto state = start(folder.dir, stepping_clock(sys_days{2025y / January / 2}));
  ASSERT_TRUE(state);
  auto db = state->lock();
  ASSERT_TRUE(db);
  // Asks for the indexes that begin with account_id and expects one. The index by entry also holds
  // the account, but in last place, so it is not counted.
  EXPECT_EQ(texts(db->conn(), "SELECT il.name FROM pragma_index_list('journal_lines') il WHERE (SELECT ii.name "
                              "FROM pragma_index_info(il.name) ii WHERE ii.seqno = 0) = 'account_id'"),
            std::vector<std::string>{"idx_journal_lines_account"});
  // The order is checked too: the account must lead for lookups, and the two amounts after it let
  // sums per account be read from the index without visiting the table.
  EXPECT_EQ(texts(db->conn(), "SELECT name FROM pragma_index_info('idx_journal_lines_account') ORDER BY seqno"),
            (std::vector<std::string>{"account_id", "debit_amount", "credit_amount"}));
}

// Writes an older file, lets one start bring it up to date, checks old values and additions
// separately, and then starts once more to show that the result stays as it is.
TEST(InitSchema, MigratesAFileOfAnEarlierVersion) {
  Folder folder;
  std::map<std::string, std::vector<std::string>> old_columns;
  std::map<std::string, std::vector<std::string>> before;
  {
    // Opens the file directly and not through start, which would create the current tables before
    // the old script could run. The name must be the one start opens, or start would make a
    // second, new file beside this one.
    auto conn = Connection::open(folder.dir / kDatabaseFileName);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(kOlderFile));
    for (const auto& table : texts(*conn, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
      // The old column list is kept for the comparison after migration. Dumping all columns then
      // would include the added ones, and no row would match its earlier text.
      old_columns[table] = column_names(*conn, table);
      before[table] = dump_table(*conn, table);
    }
  }
  std::map<std::string, std::vector<std::string>> migrated;

  const TimePoint t0 = sys_days{2025y / May / 5} + 9h;
  {
    auto state = start(folder.dir, stepping_clock(t0));
    ASSERT_TRUE(state);
    auto db = state->lock();
    ASSERT_TRUE(db);
    auto& conn = db->conn();

    // Every table now exists; missing columns were appended at the end with their defaults.
    for (const auto& [table, columns] : kTables)
      EXPECT_FALSE(column_names(conn, table).empty()) << table;
    // A new file has category right after total_amount, but ALTER TABLE can only append. The
    // position of a column thus depends on the age of the file, so statements on these tables must
    // name their columns and not rely on their order.
    EXPECT_EQ(
        column_names(conn, "bills"),
        (std::vector<std::string>{"id", "organization_id", "bill_number", "contact_id", "date",
                                  "due_date", "status", "total_amount", "journal_entry_id", "notes",
                                  "created_at", "updated_at", "category"}));
    // The added column must have the same definition as in a new file. The default is required as
    // well: SQLite refuses to add a NOT NULL column without one, and the existing rows take their
    // value from it.
    EXPECT_EQ(columns_of(conn, "bills").back(), "category TEXT 1 'expense'");
    EXPECT_EQ(texts(conn, "SELECT category FROM bills ORDER BY id"),
              (std::vector<std::string>{"expense", "expense"}));

    EXPECT_EQ(column_names(conn, "products"),
              (std::vector<std::string>{"id", "organization_id", "name", "sku", "unit",
                                        "average_cost", "quantity_on_hand", "is_active",
                                        "created_at", "updated_at", "selling_price", "category",
                                        "stock_value"}));
    // The stock value is 120000.0, the average cost 12000 times the 10 on hand, although the
    // column's default is 0; the start therefore computes it for existing products. The selling
    // price keeps its default, and the category, which has none, is NULL.
    EXPECT_EQ(texts(conn, "SELECT quote(selling_price) || ' ' || quote(category) || ' ' || stock_value FROM products"),
              std::vector<std::string>{"0.0 NULL 120000.0"});

    const auto assets = columns_of(conn, "fixed_assets");
    // Stops the test on a wrong count, because the lines below index positions 14 and 15 directly.
    // The two columns also stand last in a new file, so this table ends up the same either way.
    ASSERT_EQ(assets.size(), 16u);
    EXPECT_EQ(assets[14], "asset_type TEXT 1 'fixed'");
    EXPECT_EQ(assets[15], "source_bill_id TEXT 0 -");
    EXPECT_EQ(texts(conn, "SELECT asset_type || ' ' || quote(source_bill_id) FROM fixed_assets"),
              std::vector<std::string>{"fixed NULL"});

    // Existing rows keep every old value.
    for (const auto& [table, rows] : before) {
      // Compares only the columns the old file had. This includes account b-inv, stored as an
      // inactive expense under code 1-4000: the start neither corrects its type and name nor
      // switches it on.
      auto after = dump_table(conn, table, old_columns[table]);
      if (table == "accounts")
        after.resize(rows.size());  // the back-filled rows come after the old ones
      EXPECT_EQ(after, rows) << table;
    }

    // Exactly the missing accounts were added, one creation time per organisation.
    const auto added = texts(
        conn,
        "SELECT organization_id || ' ' || code || ' ' || name || ' ' || account_type || ' ' || "
        "quote(parent_id) || ' ' || is_active FROM accounts WHERE rowid > 7 ORDER BY rowid");
    // Only the codes decide. org-a lacks 1-6000 alone, org-b has all three, though one under
    // another name, and org-c and org-d lack all three: 1 + 0 + 3 + 3 = 7 rows. The organisation
    // whose id is NULL, which SQLite allows in a TEXT primary key, gets none.
    EXPECT_EQ(added, (std::vector<std::string>{
                         "org-a 1-6000 Aset Hak Guna asset NULL 1",
                         "org-c 1-4000 Persediaan asset NULL 1",
                         "org-c 1-6000 Aset Hak Guna asset NULL 1",
                         "org-c 1-7000 Aset Tetap asset NULL 1",
                         "org-d 1-4000 Persediaan asset NULL 1",
                         "org-d 1-6000 Aset Hak Guna asset NULL 1",
                         "org-d 1-7000 Aset Tetap asset NULL 1",
                     }));
    // Both times of a new account must come from one reading; two readings of the stepping clock
    // would lie a second apart.
    EXPECT_EQ(
        conn.query_int("SELECT COUNT(*) FROM accounts WHERE rowid > 7 AND created_at <> updated_at")
            .value(),
        0);
    // org-c got three accounts, and one distinct time among them shows that the clock was read
    // once for the organisation and not once per account.
    EXPECT_EQ(
        conn.query_int(
                "SELECT COUNT(DISTINCT created_at) FROM accounts WHERE organization_id = 'org-c' "
                "AND rowid > 7")
            .value(),
        1);
    EXPECT_EQ(
        conn.query_int(
                "SELECT COUNT(DISTINCT created_at) FROM accounts WHERE organization_id = 'org-d' "
                "AND rowid > 7")
            .value(),
        1);
    const auto times =
        texts(conn, "SELECT DISTINCT created_at FROM accounts WHERE rowid > 7 ORDER BY created_at");
    EXPECT_EQ(times.size(), 3u) << "org-a, org-c and org-d each have their own time";
    // The prefix leaves the last digit of the seconds open, so any of the first ten readings,
    // 09:00:00 to 09:00:09, is accepted. The test does not fix how often the start reads the clock
    // before it reaches the accounts.
    for (const auto& t : times)
      EXPECT_TRUE(t.starts_with("2025-05-05T09:00:0") && t.ends_with("+00:00")) << t;
    // Ids are fresh UUIDs.
    for (const auto& id : texts(conn, "SELECT id FROM accounts WHERE rowid > 7"))
      EXPECT_EQ(id.size(), 36u) << id;

    // The stored bills' numbers are claimed as they stand, as this book's own.
    EXPECT_EQ(texts(conn,
                    "SELECT organization_id || ' ' || kind || ' ' || id || ' ' || number || ' ' || held_here FROM "
                    "number_claims ORDER BY id"),
              (std::vector<std::string>{"org-a bill bill-1 BILL-0001 1", "org-a bill bill-2 BILL-0002 1"}));
    // A product stored before the log of stock movements opens at its figures.
    EXPECT_EQ(texts(conn, "SELECT product_id || ' ' || quantity || ' ' || unit_cost || ' ' || enters_average || ' ' || "
                          "kind || ' ' || created_at FROM stock_movements"),
              std::vector<std::string>{"p1 10.0 12000.0 1 opening t"});

    // Nothing else changed: other tables were only created, empty.
    for (const char* table :
         {"journal_entries", "journal_lines", "invoices", "audit_log", "scheduled_transactions"})
      EXPECT_EQ(conn.query_int(std::string("SELECT COUNT(*) FROM ") + table).value(), 0) << table;

    // Taken after the checks, which only read, so it shows the file as the migrating start left
    // it.
    migrated = dump_database(conn);
  }

  // The migrated file is stable from here on.
  auto again = start(folder.dir, stepping_clock(t0 + 24h));
  ASSERT_TRUE(again);
  auto db = again->lock();
  ASSERT_TRUE(db);
  // Compares everything, with a clock one day later. A second opening movement for p1, a repeated
  // claim, a stock value computed anew to another figure or a column added again would all show as
  // a difference.
  EXPECT_EQ(dump_database(db->conn()), migrated);
}

// Inserts journal lines straight into the table, past the commands, to see which rows the engine
// itself refuses and how the start of its message reads.
TEST(InitSchema, ConstraintsReportTheEnginesMessage) {
  TestApp app;
  const std::string org = app.create_org();
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  auto& conn = db->conn();
  // The organisation's default chart supplies the cash account. at() throws if the code is
  // missing, so the test ends there and does not go on with an invalid id.
  const std::string kas = texts(conn, "SELECT id FROM accounts WHERE code = '1-1000'").at(0);
  // The lines need an entry to refer to. Without it the cases meant to succeed would fail on the
  // foreign key, and the last case would not show that its account is the cause.
  ASSERT_TRUE(conn.execute(
      "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
      "created_at, updated_at) VALUES ('je', ?1, 1, '2025-01-01', 'x', 't', 't')",
      org));

  // Each case is one line to insert. Two null pointers have a meaning of their own: no account
  // means a valid one is used, and no prefix means the insert must succeed. A line with both
  // amounts 0 is accepted; one with both above 0 is not.
  struct Case {
    const char* name;
    double debit;
    double credit;
    const char* account;  // nullptr: the cash account
    const char* prefix;   // nullptr: accepted
  } cases[] = {
      {"debit_only", 10, 0, nullptr, nullptr},
      {"credit_only", 0, 10, nullptr, nullptr},
      {"both_zero", 0, 0, nullptr, nullptr},
      {"both_above_zero", 10, 5, nullptr, "CHECK constraint failed"},
      {"negative_debit", -1, 0, nullptr, "CHECK constraint failed"},
      {"negative_credit", 0, -0.01, nullptr, "CHECK constraint failed"},
      {"unknown_account", 10, 0, "no-such-account", "FOREIGN KEY constraint failed"},
  };
  // Counts rejected attempts too, so the cases get ids line-1 to line-7. The accepted cases come
  // first in the table, which is why the check after the loop expects line-1 to line-3.
  int n = 0;
  for (const auto& c : cases) {
    auto done = conn.execute(
        "INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
        "credit_amount) VALUES (?1, 'je', ?2, ?3, ?4)",
        "line-" + std::to_string(++n), c.account ? std::string(c.account) : kas, c.debit, c.credit);
    if (!c.prefix) {
      EXPECT_TRUE(done) << c.name << ": " << done.error().message;
    } else {
      // An ASSERT, because the error may be read only when the insert failed.
      ASSERT_FALSE(done) << c.name;
      // Only the beginning is compared, since SQLite adds the name or expression of the failed
      // CHECK after it.
      EXPECT_TRUE(done.error().message.starts_with(c.prefix))
          << c.name << ": " << done.error().message;
    }
  }
  // Seven attempts, three rows: a refused insert leaves nothing behind, and the connection goes on
  // working after each error.
  EXPECT_EQ(conn.query_int("SELECT COUNT(*) FROM journal_lines").value(), 3);
  EXPECT_EQ(texts(conn, "SELECT id FROM journal_lines ORDER BY id"),
            (std::vector<std::string>{"line-1", "line-2", "line-3"}));

  // An organisation that still has rows referring to it cannot be deleted on its own.
  auto removed = conn.execute("DELETE FROM organizations WHERE id = ?1", org);
  // The organisation has its accounts and the entry je referring to it. The references have no
  // action, so SQLite refuses the delete and does not remove those rows along with it; they have
  // to be deleted first.
  ASSERT_FALSE(removed);
  // Compared in full, unlike the CHECK messages, because SQLite names no table or column when a
  // foreign key fails.
  EXPECT_EQ(removed.error().message, "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace bukira::db
