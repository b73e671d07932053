#include "db/schema.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/uuid.h"
#include "db/chart.h"
#include "db/derived_tables.h"
#include "db/document_links.h"
#include "db/stock_openings.h"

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
    updated_at TEXT NOT NULL,
    stock_value REAL NOT NULL DEFAULT 0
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
CREATE TABLE IF NOT EXISTS account_aliases (
    organization_id TEXT NOT NULL,
    remote_id TEXT NOT NULL,
    account_id TEXT NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (organization_id, remote_id)
);
CREATE TABLE IF NOT EXISTS stock_movements (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    product_id TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_cost REAL NOT NULL DEFAULT 0,
    enters_average INTEGER NOT NULL DEFAULT 0,
    kind TEXT NOT NULL,
    journal_entry_id TEXT,
    created_at TEXT NOT NULL,
    moved REAL,
    on_hand REAL,
    average REAL,
    counted REAL,
    reverses TEXT,
    need REAL,
    value REAL,
    place TEXT GENERATED ALWAYS AS (CASE WHEN reverses IS NULL THEN id ELSE reverses || '~' END) VIRTUAL
);
CREATE TABLE IF NOT EXISTS pending_remote_changes (
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    organization_id TEXT,
    action TEXT NOT NULL,
    data TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    reason TEXT NOT NULL,
    refused_at TEXT NOT NULL,
    PRIMARY KEY (entity_type, entity_id)
);
CREATE TABLE IF NOT EXISTS deleted_rows (
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    organization_id TEXT NOT NULL,
    data TEXT NOT NULL,
    deleted_here INTEGER NOT NULL,
    deleted_at TEXT NOT NULL,
    PRIMARY KEY (entity_type, entity_id)
);
CREATE TABLE IF NOT EXISTS shared_rows (
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    organization_id TEXT NOT NULL,
    PRIMARY KEY (entity_type, entity_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS run_entries (
    organization_id TEXT NOT NULL,
    run_kind TEXT NOT NULL,
    position INTEGER NOT NULL,
    entry_id TEXT NOT NULL,
    PRIMARY KEY (organization_id, run_kind, position)
);
)SQL";

// Journal indexes that serve reads only: no statement that writes journal
// rows, and no check of a reference, looks anything up through them. A large
// load drops them and builds them once from the loaded rows. (The partial
// indexes of the few unposted and closing entries cost a load little and
// stay.)
//
// The account's index of lines carries their amounts, so that an account's
// balance is summed from the index alone (the bank reconciliation), but not
// their entry: a general ledger that goes through the account is chosen only
// for an account with fewer lines than the period's entries, and reads each
// line's entry from its row. It takes the place of the index with the entry
// that files of the previous version have (kEarlierAccountIndex).
constexpr std::array<const char*, 4> kReadIndexes{
    "CREATE INDEX IF NOT EXISTS idx_journal_lines_account ON journal_lines(account_id, debit_amount, credit_amount)",
    "CREATE INDEX IF NOT EXISTS idx_journal_entries_org_date ON journal_entries(organization_id, date, is_posted, id)",
    "CREATE INDEX IF NOT EXISTS idx_journal_entries_source ON journal_entries(organization_id, source_type, date, "
    "entry_number)",
    "CREATE INDEX IF NOT EXISTS idx_journal_entries_source_id ON journal_entries(source_id, source_type)",
};

// The lines of each entry in the order the ledger reads them. Writes use it
// too: every statement that finds an entry's lines, and every check of the
// references to an entry that is removed or replaced, reads through it.
// It carries the line's account, so that reading an entry's lines (the
// reports, the expense list) never visits the lines table; it takes the place
// of the index without the account that earlier files have. Lines of one
// entry with equal amounts follow their account in it, not their row: a read
// that lists them in row order says so.
constexpr const char* kEntryLinesIndex =
    "CREATE INDEX IF NOT EXISTS idx_journal_lines_entry_account ON journal_lines(journal_entry_id, debit_amount, "
    "credit_amount, account_id)";
constexpr const char* kEarlierEntryLinesIndex = "idx_journal_lines_entry";
constexpr const char* kEarlierAccountIndex = "idx_journal_lines_account_entry";

// Indexes for the ledger's lookups: an index changes no result, and a file
// that has them stays readable by every version. Every column that refers to
// journal_entries(id) is indexed: the journal tables have triggers, so each
// insert of an entry makes the foreign-key check look for child rows that
// refer to it, which without an index reads the whole child table.
const char* const kIndexScript = R"SQL(
CREATE INDEX IF NOT EXISTS idx_journal_entries_unposted ON journal_entries(id) WHERE is_posted <> 1;
CREATE INDEX IF NOT EXISTS idx_journal_entries_closing ON journal_entries(date) WHERE source_type = 'closing';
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
CREATE INDEX IF NOT EXISTS idx_bank_transactions_account ON bank_transactions(bank_account_id, date, created_at);
CREATE INDEX IF NOT EXISTS idx_asset_depreciation_asset ON asset_depreciation(asset_id, period_date);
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
CREATE INDEX IF NOT EXISTS idx_stock_movements_order ON stock_movements(product_id, created_at, place);
CREATE INDEX IF NOT EXISTS idx_stock_movements_entry ON stock_movements(journal_entry_id);
CREATE INDEX IF NOT EXISTS idx_stock_movements_waiting ON stock_movements(product_id, created_at, place)
    WHERE on_hand IS NULL;
DROP INDEX IF EXISTS idx_stock_movements_product;
DROP INDEX IF EXISTS idx_stock_movements_unreplayed;
CREATE INDEX IF NOT EXISTS idx_bills_org_number ON bills(organization_id, bill_number);
)SQL";

// The numbers synchronisation has settled: each document and entry id of an
// organisation claims one number, the same on every installation, because
// claims are made in the order the cloud hands records out (the
// synchronisation's apply keeps them). A row that has no claim holds its
// number only until its own record comes back from the cloud. `number` has no
// declared type: an entry's is an integer, a document's a text (and a
// product's opening, claimed the same way, its movement's id). `held_here`
// marks a number this book's own row held when it was claimed (a row made
// here, or stored here before claims were kept): a row that later has to
// move off it is told the number was used here, not on another installation.
// The partial indexes serve the next number of a document series, read as
// next_document_number reads the documents' own.
const char* const kClaimsScript = R"SQL(
CREATE TABLE IF NOT EXISTS number_claims (
    organization_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    id TEXT NOT NULL,
    number NOT NULL,
    held_here INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (organization_id, kind, id),
    UNIQUE (organization_id, kind, number)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_number_claims_invoice_value ON number_claims(organization_id,
    LENGTH(LTRIM(SUBSTR(number, 5), '0')), LTRIM(SUBSTR(number, 5), '0')) WHERE kind = 'invoice';
CREATE INDEX IF NOT EXISTS idx_number_claims_bill_value ON number_claims(organization_id,
    LENGTH(LTRIM(SUBSTR(number, 6), '0')), LTRIM(SUBSTR(number, 6), '0')) WHERE kind = 'bill';
)SQL";

// A file made before claims existed holds books that may have been
// synchronised already: every stored number is claimed as it stands, so that
// nothing agreed moves. (Of two bills under one number, the older keeps it.)
const char* const kClaimStoredNumbers = R"SQL(
INSERT OR IGNORE INTO number_claims (organization_id, kind, id, number, held_here)
    SELECT organization_id, 'invoice', id, invoice_number, 1 FROM invoices ORDER BY rowid;
INSERT OR IGNORE INTO number_claims (organization_id, kind, id, number, held_here)
    SELECT organization_id, 'bill', id, bill_number, 1 FROM bills ORDER BY rowid;
INSERT OR IGNORE INTO number_claims (organization_id, kind, id, number, held_here)
    SELECT organization_id, 'journal_entry', id, entry_number, 1 FROM journal_entries ORDER BY rowid;
)SQL";

struct ColumnMigration {
  const char* probe;
  const char* alter;
};

constexpr std::array<ColumnMigration, 16> kColumnMigrations{{
    {"SELECT category FROM bills LIMIT 0",
     "ALTER TABLE bills ADD COLUMN category TEXT NOT NULL DEFAULT 'expense';"},
    {"SELECT selling_price FROM products LIMIT 0",
     "ALTER TABLE products ADD COLUMN selling_price REAL NOT NULL DEFAULT 0;"},
    {"SELECT category FROM products LIMIT 0", "ALTER TABLE products ADD COLUMN category TEXT;"},
    {"SELECT asset_type FROM fixed_assets LIMIT 0",
     "ALTER TABLE fixed_assets ADD COLUMN asset_type TEXT NOT NULL DEFAULT 'fixed';"},
    {"SELECT source_bill_id FROM fixed_assets LIMIT 0",
     "ALTER TABLE fixed_assets ADD COLUMN source_bill_id TEXT;"},
    // The figures the replay left after each movement; a file made before
    // them replays each product once, at its next write.
    {"SELECT moved FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN moved REAL;"},
    {"SELECT on_hand FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN on_hand REAL;"},
    {"SELECT average FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN average REAL;"},
    // What a count found, and the movement a reversal takes back; none in a
    // file made before them (a count moved by its difference then).
    {"SELECT counted FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN counted REAL;"},
    {"SELECT reverses FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN reverses TEXT;"},
    // What the corrections of a movement's entry must add up to, as its last
    // replay left it (stock_corrections.h).
    {"SELECT need FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN need REAL;"},
    // The stock's value, whole sen, after each movement and on the product:
    // a movement replayed before it was kept takes its quantity at its
    // average, to the sen, as the product does.
    {"SELECT value FROM stock_movements LIMIT 0", "ALTER TABLE stock_movements ADD COLUMN value REAL;"},
    {"SELECT stock_value FROM products LIMIT 0",
     "ALTER TABLE products ADD COLUMN stock_value REAL NOT NULL DEFAULT 0; UPDATE products SET stock_value = "
     "CASE WHEN quantity_on_hand = 0 THEN 0 ELSE ROUND(quantity_on_hand * average_cost, 2) END;"},
    // Where a movement replays among those of its time stamp (stock_movements.h).
    {"SELECT place FROM stock_movements LIMIT 0",
     "ALTER TABLE stock_movements ADD COLUMN place TEXT GENERATED ALWAYS AS (CASE WHEN reverses IS NULL THEN id "
     "ELSE reverses || '~' END) VIRTUAL;"},
    // What tells a statement line from another alike where the bank's file
    // gives it: its reference and time of day; none in lines stored before.
    {"SELECT reference FROM bank_transactions LIMIT 0", "ALTER TABLE bank_transactions ADD COLUMN reference TEXT;"},
    {"SELECT time_of_day FROM bank_transactions LIMIT 0",
     "ALTER TABLE bank_transactions ADD COLUMN time_of_day TEXT;"},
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
      BUKIRA_TRY_ASSIGN(std::string id, new_account_id(conn, org, account.code));
      BUKIRA_TRY(insert_account(conn, {std::move(id), org, account.code, account.name, account.account_type,
                                       std::nullopt, now}));
    }
  }
  return {};
}

}  // namespace

Result<void> pause_read_indexes(Connection& conn) {
  for (std::string_view create : kReadIndexes) {
    constexpr std::string_view kPrefix = "CREATE INDEX IF NOT EXISTS ";
    const std::string_view name = create.substr(kPrefix.size(), create.find(' ', kPrefix.size()) - kPrefix.size());
    BUKIRA_TRY(conn.execute_batch("DROP INDEX IF EXISTS " + std::string(name)));
  }
  return {};
}

Result<void> rebuild_read_indexes(Connection& conn) {
  for (const char* create : kReadIndexes) BUKIRA_TRY(conn.execute_batch(create));
  return {};
}

Result<void> drop_entry_lines_index(Connection& conn) {
  return conn.execute_batch("DROP INDEX IF EXISTS idx_journal_lines_entry_account");
}

Result<void> build_entry_lines_index(Connection& conn) {
  return conn.execute_batch(kEntryLinesIndex);
}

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
  BUKIRA_TRY_ASSIGN(const int64_t claims_kept, conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                                              "'table' AND name = 'number_claims'"));
  BUKIRA_TRY(conn.execute_batch(kClaimsScript));
  // Claims kept before `held_here` existed say nothing of who held them.
  if (!conn.prepare("SELECT held_here FROM number_claims LIMIT 0")) {
    BUKIRA_TRY(conn.execute_batch("ALTER TABLE number_claims ADD COLUMN held_here INTEGER NOT NULL DEFAULT 0;"));
  }
  if (claims_kept == 0) BUKIRA_TRY(conn.execute_batch(kClaimStoredNumbers));
  BUKIRA_TRY(build_entry_lines_index(conn));
  BUKIRA_TRY(conn.execute_batch(std::string("DROP INDEX IF EXISTS ") + kEarlierEntryLinesIndex));
  BUKIRA_TRY(conn.execute_batch(std::string("DROP INDEX IF EXISTS ") + kEarlierAccountIndex));
  BUKIRA_TRY(rebuild_read_indexes(conn));
  BUKIRA_TRY(init_derived_tables(conn));
  BUKIRA_TRY(record_missing_openings(conn));
  BUKIRA_TRY(link_named_documents(conn));
  return tx.commit();
}

}  // namespace bukira::db
