#include "db/schema.h"

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/uuid.h"
#include "db/chart.h"

namespace bukira::db {

namespace {

const char* const kBaseScript = R"SQL(
CREATE TABLE IF NOT EXISTS organizations (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    business_type TEXT NOT NULL,
    fiscal_year_start INTEGER NOT NULL DEFAULT 1,
    currency TEXT NOT NULL DEFAULT 'IDR',
    tax_regime TEXT NOT NULL DEFAULT 'pph_final_05',
    onboarding_complete INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    account_type TEXT NOT NULL CHECK(account_type IN ('asset','liability','equity','revenue','expense')),
    parent_id TEXT REFERENCES accounts(id),
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE(organization_id, code)
);
CREATE TABLE IF NOT EXISTS contacts (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    name TEXT NOT NULL,
    contact_type TEXT NOT NULL CHECK(contact_type IN ('customer','supplier','both')),
    email TEXT,
    phone TEXT,
    address TEXT,
    tax_id TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS journal_entries (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    entry_number INTEGER NOT NULL,
    date TEXT NOT NULL,
    description TEXT NOT NULL,
    source_type TEXT,
    source_id TEXT,
    is_posted INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE(organization_id, entry_number)
);
CREATE TABLE IF NOT EXISTS journal_lines (
    id TEXT PRIMARY KEY,
    journal_entry_id TEXT NOT NULL REFERENCES journal_entries(id),
    account_id TEXT NOT NULL REFERENCES accounts(id),
    debit_amount REAL NOT NULL DEFAULT 0,
    credit_amount REAL NOT NULL DEFAULT 0,
    description TEXT,
    CHECK(debit_amount >= 0 AND credit_amount >= 0),
    CHECK(NOT (debit_amount > 0 AND credit_amount > 0))
);
CREATE TABLE IF NOT EXISTS invoices (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    invoice_number TEXT NOT NULL,
    contact_id TEXT NOT NULL REFERENCES contacts(id),
    date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'unpaid' CHECK(status IN ('unpaid','partial','paid')),
    total_amount REAL NOT NULL DEFAULT 0,
    journal_entry_id TEXT REFERENCES journal_entries(id),
    notes TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE(organization_id, invoice_number)
);
CREATE TABLE IF NOT EXISTS invoice_lines (
    id TEXT PRIMARY KEY,
    invoice_id TEXT NOT NULL REFERENCES invoices(id),
    product_id TEXT,
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    amount REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS products (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    name TEXT NOT NULL,
    sku TEXT,
    category TEXT,
    unit TEXT NOT NULL DEFAULT 'pcs',
    average_cost REAL NOT NULL DEFAULT 0,
    selling_price REAL NOT NULL DEFAULT 0,
    quantity_on_hand REAL NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS closing_periods (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    period_type TEXT NOT NULL CHECK(period_type IN ('monthly','annual')),
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','closed')),
    closed_at TEXT,
    closing_journal_entry_id TEXT REFERENCES journal_entries(id)
);
CREATE TABLE IF NOT EXISTS bills (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    bill_number TEXT NOT NULL,
    contact_id TEXT NOT NULL REFERENCES contacts(id),
    date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'unpaid' CHECK(status IN ('unpaid','partial','paid')),
    total_amount REAL NOT NULL DEFAULT 0,
    category TEXT NOT NULL DEFAULT 'expense',
    journal_entry_id TEXT REFERENCES journal_entries(id),
    notes TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS bill_lines (
    id TEXT PRIMARY KEY,
    bill_id TEXT NOT NULL REFERENCES bills(id),
    product_id TEXT,
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    amount REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS bill_payments (
    id TEXT PRIMARY KEY,
    bill_id TEXT NOT NULL REFERENCES bills(id),
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    amount REAL NOT NULL,
    date TEXT NOT NULL,
    journal_entry_id TEXT REFERENCES journal_entries(id),
    notes TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS invoice_payments (
    id TEXT PRIMARY KEY,
    invoice_id TEXT NOT NULL REFERENCES invoices(id),
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    amount REAL NOT NULL,
    date TEXT NOT NULL,
    journal_entry_id TEXT REFERENCES journal_entries(id),
    notes TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS fixed_assets (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    name TEXT NOT NULL,
    asset_code TEXT NOT NULL,
    category TEXT NOT NULL,
    acquisition_date TEXT NOT NULL,
    acquisition_cost REAL NOT NULL,
    useful_life_months INTEGER NOT NULL,
    depreciation_method TEXT NOT NULL DEFAULT 'straight_line',
    salvage_value REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active','disposed','fully_depreciated')),
    notes TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS asset_depreciation (
    id TEXT PRIMARY KEY,
    asset_id TEXT NOT NULL REFERENCES fixed_assets(id),
    journal_entry_id TEXT REFERENCES journal_entries(id),
    period_date TEXT NOT NULL,
    amount REAL NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS notifications (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    notification_type TEXT NOT NULL,
    title TEXT NOT NULL,
    message TEXT NOT NULL,
    reference_type TEXT,
    reference_id TEXT,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS bank_accounts (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    account_id TEXT NOT NULL REFERENCES accounts(id),
    name TEXT NOT NULL,
    bank_name TEXT,
    account_number TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS bank_transactions (
    id TEXT PRIMARY KEY,
    bank_account_id TEXT NOT NULL REFERENCES bank_accounts(id),
    date TEXT NOT NULL,
    description TEXT NOT NULL,
    amount REAL NOT NULL,
    reconciled_journal_entry_id TEXT REFERENCES journal_entries(id),
    import_batch_id TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tax_payments (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    year INTEGER NOT NULL,
    month INTEGER NOT NULL,
    amount REAL NOT NULL,
    paid_date TEXT NOT NULL,
    notes TEXT,
    created_at TEXT NOT NULL,
    UNIQUE(organization_id, year, month)
);
CREATE TABLE IF NOT EXISTS audit_log (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    action TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    entity_id TEXT,
    description TEXT NOT NULL,
    user_id TEXT
);
CREATE TABLE IF NOT EXISTS scheduled_transactions (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    description TEXT NOT NULL,
    account_code TEXT NOT NULL,
    amount REAL NOT NULL,
    frequency TEXT NOT NULL DEFAULT 'monthly',
    day_of_month INTEGER NOT NULL DEFAULT 1,
    next_due_date TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
)SQL";

// Indexes for the ledger's lookups: an index changes no result, and a file
// that has them stays readable by every version. Every column that refers to
// journal_entries(id) is indexed: the journal tables have triggers, so each
// insert of an entry makes the foreign-key check look for child rows that
// refer to it, which without an index reads the whole child table.
const char* const kIndexScript = R"SQL(
CREATE INDEX IF NOT EXISTS idx_journal_lines_entry ON journal_lines(journal_entry_id, debit_amount, credit_amount);
CREATE INDEX IF NOT EXISTS idx_journal_lines_account ON journal_lines(account_id, debit_amount, credit_amount);
CREATE INDEX IF NOT EXISTS idx_journal_entries_org_date ON journal_entries(organization_id, date, is_posted, id);
CREATE INDEX IF NOT EXISTS idx_journal_entries_unposted ON journal_entries(id) WHERE is_posted <> 1;
CREATE INDEX IF NOT EXISTS idx_audit_log_org_time ON audit_log(organization_id, timestamp);
CREATE INDEX IF NOT EXISTS idx_contacts_org_name ON contacts(organization_id, name);
CREATE INDEX IF NOT EXISTS idx_invoices_contact ON invoices(contact_id, status, total_amount);
CREATE INDEX IF NOT EXISTS idx_invoices_org_created ON invoices(organization_id, created_at);
CREATE INDEX IF NOT EXISTS idx_invoice_payments_invoice ON invoice_payments(invoice_id);
CREATE INDEX IF NOT EXISTS idx_bills_contact ON bills(contact_id, status, total_amount);
CREATE INDEX IF NOT EXISTS idx_bills_org_created ON bills(organization_id, created_at);
CREATE INDEX IF NOT EXISTS idx_bill_payments_bill ON bill_payments(bill_id);
CREATE INDEX IF NOT EXISTS idx_bill_lines_product ON bill_lines(product_id);
CREATE INDEX IF NOT EXISTS idx_invoices_number_value ON invoices(organization_id,
    LENGTH(LTRIM(SUBSTR(invoice_number, 5), '0')), LTRIM(SUBSTR(invoice_number, 5), '0'));
CREATE INDEX IF NOT EXISTS idx_bills_number_value ON bills(organization_id,
    LENGTH(LTRIM(SUBSTR(bill_number, 6), '0')), LTRIM(SUBSTR(bill_number, 6), '0'));
CREATE INDEX IF NOT EXISTS idx_journal_entries_source ON journal_entries(organization_id, source_type, date, entry_number);
CREATE INDEX IF NOT EXISTS idx_bank_transactions_account ON bank_transactions(bank_account_id, date, created_at);
CREATE INDEX IF NOT EXISTS idx_asset_depreciation_asset ON asset_depreciation(asset_id, period_date);
CREATE INDEX IF NOT EXISTS idx_journal_entries_closing ON journal_entries(date) WHERE source_type = 'closing';
CREATE INDEX IF NOT EXISTS idx_journal_entries_source_id ON journal_entries(source_id, source_type);
CREATE INDEX IF NOT EXISTS idx_products_org_name ON products(organization_id, is_active, name);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_product ON invoice_lines(product_id);
CREATE INDEX IF NOT EXISTS idx_invoices_entry ON invoices(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_bills_entry ON bills(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_invoice_payments_entry ON invoice_payments(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_bill_payments_entry ON bill_payments(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_asset_depreciation_entry ON asset_depreciation(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_bank_transactions_entry ON bank_transactions(reconciled_journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_closing_periods_entry ON closing_periods(closing_journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_asset_depreciation_amounts ON asset_depreciation(asset_id, period_date, amount);
)SQL";

// Posted totals per account and calendar month ("YYYY-MM"), derived from
// journal_lines and journal_entries and kept right by the triggers below on
// every insert, update and delete, whichever version of the application (or
// tool) writes the file. Only lines of entries with is_posted = 1 count.
// No command writes it; it changes no result, it only saves summing lines.
//
// Reading a balance up to and including a day D: the whole months before D's
// month come from this table (month < substr(D, 1, 7)); the days of D's own
// month come from the lines themselves (entry date >= 'YYYY-MM-01' and <= D,
// is_posted = 1). A range from S to E adds the months strictly inside it from
// here and the partial first and last months from the lines. Totals are sums
// of doubles kept by adding and subtracting, so compare them to the sen.
const char* const kMonthTotalsTable = R"SQL(
CREATE TABLE IF NOT EXISTS account_month_totals (
    account_id TEXT NOT NULL,
    month TEXT NOT NULL,
    debit_total REAL NOT NULL DEFAULT 0,
    credit_total REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, month)
);
)SQL";

const char* const kMonthTotalsFill = R"SQL(
INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
SELECT jl.account_id, substr(je.date, 1, 7), SUM(jl.debit_amount), SUM(jl.credit_amount)
FROM journal_lines jl JOIN journal_entries je ON je.id = jl.journal_entry_id
WHERE je.is_posted = 1
GROUP BY jl.account_id, substr(je.date, 1, 7);
)SQL";

// Each trigger adds a signed amount to one (account, month) row, creating it
// when missing. INSERT OR REPLACE (as synchronisation writes) removes the row
// it replaces without a delete trigger, so the BEFORE INSERT triggers take
// out what the replaced row counted and the entry's AFTER INSERT puts back
// the lines it keeps, under the new date and posting flag. Journal rows are
// therefore never written with OR IGNORE or DO NOTHING: a skipped row would
// still be counted out.
const char* const kMonthTotalsTriggers = R"SQL(
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_replace BEFORE INSERT ON journal_lines
BEGIN
  UPDATE account_month_totals SET
    debit_total = debit_total - (SELECT jl.debit_amount FROM journal_lines jl WHERE jl.id = NEW.id),
    credit_total = credit_total - (SELECT jl.credit_amount FROM journal_lines jl WHERE jl.id = NEW.id)
  WHERE account_id = (SELECT jl.account_id FROM journal_lines jl WHERE jl.id = NEW.id)
    AND month = (SELECT substr(je.date, 1, 7) FROM journal_lines jl JOIN journal_entries je
                 ON je.id = jl.journal_entry_id WHERE jl.id = NEW.id AND je.is_posted = 1);
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_replace BEFORE INSERT ON journal_entries
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(je.date, 1, 7), -SUM(jl.debit_amount), -SUM(jl.credit_amount)
  FROM journal_entries je JOIN journal_lines jl ON jl.journal_entry_id = je.id
  WHERE je.id = NEW.id AND je.is_posted = 1 GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_insert AFTER INSERT ON journal_entries
WHEN NEW.is_posted = 1
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(NEW.date, 1, 7), SUM(jl.debit_amount), SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = NEW.id GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_insert AFTER INSERT ON journal_lines
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT NEW.account_id, substr(je.date, 1, 7), NEW.debit_amount, NEW.credit_amount
  FROM journal_entries je WHERE je.id = NEW.journal_entry_id AND je.is_posted = 1
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_delete AFTER DELETE ON journal_lines
BEGIN
  UPDATE account_month_totals SET debit_total = debit_total - OLD.debit_amount,
                                  credit_total = credit_total - OLD.credit_amount
  WHERE account_id = OLD.account_id AND month = (SELECT substr(je.date, 1, 7) FROM journal_entries je
                                                 WHERE je.id = OLD.journal_entry_id AND je.is_posted = 1);
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_update
AFTER UPDATE OF journal_entry_id, account_id, debit_amount, credit_amount ON journal_lines
BEGIN
  UPDATE account_month_totals SET debit_total = debit_total - OLD.debit_amount,
                                  credit_total = credit_total - OLD.credit_amount
  WHERE account_id = OLD.account_id AND month = (SELECT substr(je.date, 1, 7) FROM journal_entries je
                                                 WHERE je.id = OLD.journal_entry_id AND je.is_posted = 1);
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT NEW.account_id, substr(je.date, 1, 7), NEW.debit_amount, NEW.credit_amount
  FROM journal_entries je WHERE je.id = NEW.journal_entry_id AND je.is_posted = 1
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_update
AFTER UPDATE OF is_posted, date, id ON journal_entries
WHEN OLD.is_posted IS NOT NEW.is_posted OR OLD.date IS NOT NEW.date OR OLD.id IS NOT NEW.id
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(OLD.date, 1, 7), -SUM(jl.debit_amount), -SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = OLD.id AND OLD.is_posted = 1 GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(NEW.date, 1, 7), SUM(jl.debit_amount), SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = NEW.id AND NEW.is_posted = 1 GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_delete AFTER DELETE ON journal_entries
WHEN OLD.is_posted = 1
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(OLD.date, 1, 7), -SUM(jl.debit_amount), -SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = OLD.id GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_account_delete AFTER DELETE ON accounts
BEGIN
  DELETE FROM account_month_totals WHERE account_id = OLD.id;
END;
)SQL";

constexpr std::array<const char*, 9> kMonthTotalsTriggerNames{
    "account_month_totals_line_replace", "account_month_totals_entry_replace", "account_month_totals_entry_insert",
    "account_month_totals_line_insert",  "account_month_totals_line_delete",   "account_month_totals_line_update",
    "account_month_totals_entry_update", "account_month_totals_entry_delete",  "account_month_totals_account_delete",
};

// Builds the totals for a file that has none yet (a new file, or one written
// by a version without them), then makes sure the triggers are in place.
Result<void> init_month_totals(Connection& conn) {
  BUKIRA_TRY_ASSIGN(int64_t present,
                    conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                   "name = 'account_month_totals'"));
  BUKIRA_TRY(conn.execute_batch(kMonthTotalsTable));
  if (present == 0) BUKIRA_TRY(conn.execute_batch(kMonthTotalsFill));
  return conn.execute_batch(kMonthTotalsTriggers);
}

}  // namespace

Result<void> pause_month_totals(Connection& conn) {
  for (const char* name : kMonthTotalsTriggerNames)
    BUKIRA_TRY(conn.execute_batch(std::string("DROP TRIGGER IF EXISTS ") + name));
  return {};
}

Result<void> rebuild_month_totals(Connection& conn) {
  // Both tables are read once in storage order and summed here: joining each
  // line to its entry costs an index look-up per line, and grouping the
  // joined rows a sort of all of them.
  std::unordered_map<std::string, std::string> month_of;  // posted entry -> "YYYY-MM"
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT id, substr(date, 1, 7) FROM journal_entries WHERE is_posted = 1"));
    BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
      month_of.emplace(row.text_or_empty(0), row.text_or_empty(1));
      return {};
    }));
  }
  std::map<std::pair<std::string, std::string>, std::pair<double, double>> totals;
  {
    BUKIRA_TRY_ASSIGN(auto stmt,
                      conn.prepare("SELECT journal_entry_id, account_id, debit_amount, credit_amount FROM journal_lines"));
    BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
      auto month = month_of.find(row.text_or_empty(0));
      if (month == month_of.end()) return {};
      auto& sums = totals[{row.text_or_empty(1), month->second}];
      sums.first += row.real_or_zero(2);
      sums.second += row.real_or_zero(3);
      return {};
    }));
  }
  BUKIRA_TRY(conn.execute_batch("DELETE FROM account_month_totals"));
  BUKIRA_TRY_ASSIGN(auto insert, conn.prepare("INSERT INTO account_month_totals (account_id, month, debit_total, "
                                              "credit_total) VALUES (?1, ?2, ?3, ?4)"));
  for (const auto& [key, sums] : totals) {
    insert.reset();
    insert.bind_all(key.first, key.second, sums.first, sums.second);
    BUKIRA_TRY(insert.run());
  }
  return conn.execute_batch(kMonthTotalsTriggers);
}

namespace {

struct ColumnMigration {
  const char* probe;
  const char* alter;
};

constexpr std::array<ColumnMigration, 5> kColumnMigrations{{
    {"SELECT category FROM bills LIMIT 0",
     "ALTER TABLE bills ADD COLUMN category TEXT NOT NULL DEFAULT 'expense';"},
    {"SELECT selling_price FROM products LIMIT 0",
     "ALTER TABLE products ADD COLUMN selling_price REAL NOT NULL DEFAULT 0;"},
    {"SELECT category FROM products LIMIT 0", "ALTER TABLE products ADD COLUMN category TEXT;"},
    {"SELECT asset_type FROM fixed_assets LIMIT 0",
     "ALTER TABLE fixed_assets ADD COLUMN asset_type TEXT NOT NULL DEFAULT 'fixed';"},
    {"SELECT source_bill_id FROM fixed_assets LIMIT 0",
     "ALTER TABLE fixed_assets ADD COLUMN source_bill_id TEXT;"},
}};

// Gives every organisation the accounts that later versions added to the
// default chart, where it lacks them.
Result<void> backfill_accounts(Connection& conn, const Clock& clock) {
  std::vector<std::string> organizations;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT id FROM organizations"));
    BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
      if (auto id = row.text(0)) organizations.push_back(std::move(*id));
      return {};
    }));
  }
  for (const auto& org : organizations) {
    const std::string now = clock.timestamp();
    for (const auto& account : later_chart_additions()) {
      auto count = conn.query_int("SELECT COUNT(*) FROM accounts WHERE organization_id = ?1 AND code = ?2",
                                  org, account.code);
      if (count && *count >= 1) continue;
      BUKIRA_TRY(insert_account(conn, {new_uuid(), org, account.code, account.name, account.account_type,
                                       std::nullopt, now}));
    }
  }
  return {};
}

}  // namespace

Result<void> init_schema(Connection& conn, const Clock& clock) {
  // One write transaction for the whole step: a second process opening the
  // same new folder waits here and then finds every table and column made.
  BUKIRA_TRY_ASSIGN(auto tx, Transaction::begin(conn));
  BUKIRA_TRY(conn.execute_batch(kBaseScript));
  for (const auto& migration : kColumnMigrations) {
    // A probe that cannot be prepared means the column is missing.
    if (conn.prepare(migration.probe)) continue;
    BUKIRA_TRY(conn.execute_batch(migration.alter));
  }
  BUKIRA_TRY(backfill_accounts(conn, clock));
  BUKIRA_TRY(conn.execute_batch(kIndexScript));
  BUKIRA_TRY(init_month_totals(conn));
  return tx.commit();
}

}  // namespace bukira::db
