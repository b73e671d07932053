/*
 * Exercises the commands that create, read and delete an organisation by sending them through a
 * TestApp and checking both the reply text and the rows left in the database. Creation tests
 * compare the stored accounts with one expected chart, and deletion tests start from two
 * organisations that own rows in the same set of tables, so a change to the wrong one shows up as
 * a changed count. Failures in the middle of a command are provoked with SQLite triggers named
 * refuse, or with a foreign key, and the tests then require the earlier state back. Setup that no
 * command offers is written as plain SQL through the app's own locked connection, which has to be
 * released before the next command is called.
 */
#include "commands/books/organization.h"

#include <gtest/gtest.h>

#include <regex>

#include "reply/json.h"
#include "support/test_app.h"

namespace bukira::commands {
namespace {

using command::Json;
using command::parse_json;
using testing::TestApp;
using namespace std::chrono;

// The 250 ms part makes the fraction visible in stored times: this value must come out as
// 2025-03-01T08:15:30.250+00:00, so dropped or rounded milliseconds would fail the text
// comparisons.
const TimePoint kNow = sys_days{2025y / March / 1} + 8h + 15min + 30s + 250ms;

// The default chart as stored, in insertion order: "code|name|type|parent|active".
const std::vector<std::string> kDefaultChart = {
    "1-1000|Kas|asset|NULL|1",
    "1-2000|Bank|asset|NULL|1",
    "1-3000|Piutang Usaha|asset|NULL|1",
    "1-4000|Persediaan|asset|NULL|1",
    "1-5000|Perlengkapan|asset|NULL|1",
    "1-6000|Aset Hak Guna|asset|NULL|1",
    "1-7000|Aset Tetap|asset|NULL|1",
    "2-1000|Utang Usaha|liability|NULL|1",
    "2-2000|Utang Bank|liability|NULL|1",
    "3-1000|Modal Pemilik|equity|NULL|1",
    "3-2000|Laba Ditahan|equity|NULL|1",
    "4-1000|Pendapatan Usaha|revenue|NULL|1",
    "4-2000|Pendapatan Lainnya|revenue|NULL|1",
    "5-1000|Beban Gaji|expense|NULL|1",
    "5-1001|Beban Sewa|expense|NULL|1",
    "5-1002|Beban Listrik|expense|NULL|1",
    "5-1003|Beban Perlengkapan|expense|NULL|1",
    "5-1004|Beban Transportasi|expense|NULL|1",
    "5-1005|Beban Telepon & Internet|expense|NULL|1",
    "5-2000|Harga Pokok Penjualan|expense|NULL|1",
};

// Builds one string per account in the same shape as kDefaultChart, so a single vector comparison
// covers content, count and order. quote() turns a NULL parent into the text NULL; without it,
// joining with || would make the whole row NULL. Sorting by rowid gives insertion order here. The
// id is pasted into the SQL, so it must not contain a single quote.
std::vector<std::string> stored_chart(TestApp& app, const std::string& org) {
  return app.texts(
      "SELECT code || '|' || name || '|' || account_type || '|' || quote(parent_id) || '|' || "
      "is_active FROM accounts WHERE organization_id = '" +
      org + "' ORDER BY rowid");
}

// Wraps the fields in the outer "input" object that the command takes as its argument. Without an
// id the key is left out altogether, which is a different case from sending a null id; the test
// that needs a null builds its own Json.
Json create_input(const std::string& name, const std::string& type,
                  std::optional<std::string> id = {}) {
  Json input = {{"name", name}, {"business_type", type}};
  if (id) input["id"] = *id;
  return Json{{"input", input}};
}

// Runs setup SQL outside the command layer. It returns void because the ASSERT macros leave the
// function with a plain return; for the same reason a failure here ends only this helper, not the
// test that called it. The lock is held in a local, so it is given up on return and the following
// app.call can use the database.
void exec(TestApp& app, const std::string& sql) {
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  auto done = db->conn().execute_batch(sql);
  ASSERT_TRUE(done) << sql << ": " << done.error().message;
}

TEST(GetOrganization, EmptyDatabaseRepliesNull) {
  TestApp app;
  auto out = app.call("get_organization");
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.text, "null");
}

TEST(CreateOrganization, WritesTheOrganisationWithTheDefaultChart) {
  TestApp app(kNow);
  auto out = app.call("create_organization", create_input("Toko Maju", "dagang"));
  ASSERT_TRUE(out.ok) << out.text;
  const Json org = out.json();

  // The pattern is the text form of a random UUID: the third group starts with the version digit 4
  // and the fourth with 8, 9, a or b for the variant.
  EXPECT_TRUE(std::regex_match(
      org["id"].get<std::string>(),
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  // Comparing the raw text rather than parsed values also pins key order, spacing, and that the
  // flag is a JSON boolean. Only the generated id is spliced in from the reply itself.
  EXPECT_EQ(
      out.text,
      R"({"id":")" + org["id"].get<std::string>() +
          R"(","name":"Toko Maju","business_type":"dagang","fiscal_year_start":1,"currency":"IDR",)"
          R"("tax_regime":"pph_final_05","onboarding_complete":true,)"
          R"("created_at":"2025-03-01T08:15:30.250+00:00","updated_at":"2025-03-01T08:15:30.250+00:00"})");

  // The reply is what get_organization reads back.
  EXPECT_EQ(app.call("get_organization").text, out.text);

  const std::string id = org["id"];
  EXPECT_EQ(stored_chart(app, id), kDefaultChart);
  // kDefaultChart has 20 entries, so 20 distinct ids means that no two accounts share one.
  EXPECT_EQ(app.count("SELECT COUNT(DISTINCT id) FROM accounts"), 20);
  // 36 is the length of a UUID in text form, 32 hex digits plus 4 hyphens. The accounts must also
  // carry the same clock value as the organisation.
  EXPECT_EQ(
      app.count(
          "SELECT COUNT(*) FROM accounts WHERE length(id) = 36 AND created_at = updated_at AND "
          "created_at = '2025-03-01T08:15:30.250+00:00'"),
      20);
  // Creating an organisation, chart included, is expected to leave no audit entry.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM audit_log"), 0);
}

// The calls pass no id, so each pass makes a separate organisation in the same database, and the
// final count of 6 equals the number of types tried. The type is stored and replied but must not
// influence which accounts are written.
TEST(CreateOrganization, ChartIsTheSameForEveryBusinessTypeAndNamesAreStoredUnchanged) {
  TestApp app(kNow);
  for (const char* type : {"jasa", "dagang", "makanan", "kreatif", "lainnya", ""}) {
    auto org = app.ok("create_organization", create_input("", type));
    ASSERT_TRUE(org.is_object());
    EXPECT_EQ(org["name"], "");
    EXPECT_EQ(org["business_type"], type);
    EXPECT_EQ(stored_chart(app, org["id"]), kDefaultChart) << type;
  }
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 6);
}

// With a fixed clock, a command that read the time twice would still store equal values and go
// unnoticed. Here each reading is a second later than the one before, so equal timestamps prove
// that a single reading was reused.
TEST(CreateOrganization, AccountsCarryOneTimeAndOrganisationKeepsItsCreationTime) {
  // A clock that moves on at each reading.
  auto next = std::make_shared<TimePoint>(kNow);
  // The time sits behind a shared_ptr so that copies of the callable, if any are made, advance the
  // same value instead of each keeping its own.
  TestApp app(Clock([next] {
    // The current value is saved before the step, so the first reading gives kNow, the second kNow
    // + 1s, and so on.
    const TimePoint now = *next;
    *next += 1s;
    return now;
  }));
  auto org = app.ok("create_organization", create_input("Toko", "jasa"));
  EXPECT_EQ(org["created_at"], org["updated_at"]);
  // Creation also updates the organisation row to set its onboarding flag, as the trigger test
  // further down relies on. That update must not move updated_at away from created_at.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations WHERE created_at = updated_at"), 1);
  // Twenty inserts, one distinct time: the clock may not be read again for each account.
  EXPECT_EQ(app.count("SELECT COUNT(DISTINCT created_at) FROM accounts"), 1);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts WHERE created_at <> updated_at"), 0);
  EXPECT_EQ(app.call("get_organization").json(), org);
}

// Calling create with an id that already exists acts as a read: the new name and type are ignored
// and neither the row nor its chart is written again.
TEST(CreateOrganization, StoredIdRepliesTheStoredRowUnchanged) {
  TestApp app(kNow);
  const auto first = app.call("create_organization", create_input("Asli", "jasa", "cloud-org-1"));
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.json()["id"], "cloud-org-1");

  // Moving the clock forward makes a silent rewrite visible, since a refreshed updated_at would
  // read 09:15:30.250 instead of 08:15:30.250 and break the text comparison below.
  app.set_now(kNow + 1h);
  const auto again = app.call("create_organization", create_input("Lain", "dagang", "cloud-org-1"));
  ASSERT_TRUE(again.ok) << again.text;
  EXPECT_EQ(again.text, first.text);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 1);
  // Still 20 and not 40, so the repeated call did not add a second chart.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts"), 20);

  // A stored row is returned as stored, even one without its chart or flag.
  exec(app,
       "INSERT INTO organizations (id, name, business_type, onboarding_complete, created_at, "
       "updated_at) "
       "VALUES ('bare', 'Polos', 'jasa', 0, '2024-01-01T00:00:00+00:00', "
       "'2024-02-01T00:00:00+00:00')");
  // The flag stored as 0 must come back as false and the two differing dates must survive, which
  // shows that the command does not finish or repair an incomplete row. The fiscal year, currency
  // and tax regime were not named in the insert, yet the reply has to carry the values shown.
  EXPECT_EQ(
      app.call("create_organization", create_input("X", "Y", "bare")).text,
      R"({"id":"bare","name":"Polos","business_type":"jasa","fiscal_year_start":1,"currency":"IDR",)"
      R"("tax_regime":"pph_final_05","onboarding_complete":false,"created_at":"2024-01-01T00:00:00+00:00",)"
      R"("updated_at":"2024-02-01T00:00:00+00:00"})");
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts WHERE organization_id = 'bare'"), 0);
}

// A supplied id is taken character for character. The one with two blanks at each end must keep
// them, both in the reply and as the key under which its accounts are stored.
TEST(CreateOrganization, NewIdIsUsedExactly) {
  TestApp app(kNow);
  for (const char* id : {"cloud-org-42", "", "  spaced  "}) {
    auto org = app.ok("create_organization", create_input("Toko", "jasa", id));
    EXPECT_EQ(org["id"], id);
    EXPECT_EQ(stored_chart(app, id), kDefaultChart) << "[" << id << "]";
  }
  // A null id is no id.
  auto org = app.ok("create_organization",
                    Json{{"input", {{"name", "T"}, {"business_type", "jasa"}, {"id", nullptr}}}});
  // With null the command falls back to generating an id, recognised here by the 36 characters of
  // a UUID.
  EXPECT_EQ(org["id"].get<std::string>().size(), 36u);
}

// The ids are chosen to sort against the creation order: aaa-second comes before zzz-first
// alphabetically but is created a second later. A get_organization that ordered by id would
// therefore return the wrong one.
TEST(CreateOrganization, TwoCreatesMakeTwoOrganisationsAndGetRepliesTheFirst) {
  TestApp app(kNow);
  const auto first =
      app.call("create_organization", create_input("Toko Maju", "dagang", "zzz-first"));
  app.set_now(kNow + 1s);
  const auto second =
      app.call("create_organization", create_input("Toko Maju", "dagang", "aaa-second"));
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 2);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts"), 40);
  EXPECT_EQ(app.call("get_organization").text, first.text);

  // Same name and type, no id: creation does not look for duplicates by content, so both calls add
  // a row and the total goes from 2 to 4.
  auto plain = app.ok("create_organization", create_input("Toko Maju", "dagang"));
  auto other = app.ok("create_organization", create_input("Toko Maju", "dagang"));
  EXPECT_NE(plain["id"], other["id"]);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 4);
}

TEST(CreateOrganization, InputErrorsChangeNothing) {
  TestApp app;
  // The two forms of input differ in strictness. As an object, the id may be left out; as an
  // array, all three positions are required, so two elements fail with "invalid length 2" and four
  // fail as too many. An id of the wrong type is an error and is not treated as absent.
  struct Case {
    const char* args;
    const char* error;
  } cases[] = {
      {R"({})",
       "invalid args `input` for command `create_organization`: command create_organization "
       "missing required key "
       "input"},
      {R"({"input":{"business_type":"jasa"}})",
       "invalid args `input` for command `create_organization`: missing field `name`"},
      {R"({"input":{"name":"T"}})",
       "invalid args `input` for command `create_organization`: missing field `business_type`"},
      {R"({"input":["T","jasa"]})",
       "invalid args `input` for command `create_organization`: invalid length 2, expected struct "
       "CreateOrganizationInput with 3 elements"},
      {R"({"input":["T","jasa",null,null]})",
       "invalid args `input` for command `create_organization`: invalid length 4, expected fewer "
       "elements in array"},
      {R"({"input":{"name":"T","business_type":"jasa","id":7}})",
       "invalid args `input` for command `create_organization`: invalid type: integer `7`, "
       "expected a string"},
      {R"({"input":"Toko"})",
       "invalid args `input` for command `create_organization`: invalid type: string \"Toko\", "
       "expected struct "
       "CreateOrganizationInput"},
  };
  for (const auto& c : cases) {
    // The arguments go in as JSON text, so each malformed shape reaches the command's own argument
    // decoding exactly as written.
    auto out = app.call("create_organization", std::string(c.args));
    EXPECT_FALSE(out.ok) << c.args;
    EXPECT_EQ(out.text, c.error);
  }
  // Checked once after the loop, which is enough because the counts would keep any row that one of
  // the rejected calls had written.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 0);
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts"), 0);

  // The array form of exactly three elements is accepted.
  auto org = app.ok("create_organization", parse_json(R"({"input":["Toko","jasa","arr-id"]})"));
  // The elements are positional: name, business type, id. The third one must end up as the
  // organisation's id.
  EXPECT_EQ(org["id"], "arr-id");
}

// Each trigger stops creation at a different step. RAISE(ABORT) undoes only the statement that
// fired it, so rows from earlier statements disappear only if the command rolls back its own
// transaction. For example, 3-1000 is the tenth entry of the chart: the organisation and nine
// accounts are already inserted when it is refused, and all of them must be gone afterwards.
TEST(CreateOrganization, FailurePartWayLeavesNothingHalfCreated) {
  struct Case {
    const char* name;
    const char* trigger;
    const char* error;
  } cases[] = {
      {"organisation_insert",
       "CREATE TRIGGER refuse BEFORE INSERT ON organizations BEGIN SELECT RAISE(ABORT, 'organisasi "
       "ditolak'); END",
       "organisasi ditolak"},
      {"tenth_account",
       "CREATE TRIGGER refuse BEFORE INSERT ON accounts WHEN NEW.code = '3-1000' "
       "BEGIN SELECT RAISE(ABORT, 'akun ditolak'); END",
       "akun ditolak"},
      {"last_account",
       "CREATE TRIGGER refuse BEFORE INSERT ON accounts WHEN NEW.code = '5-2000' "
       "BEGIN SELECT RAISE(ABORT, 'akun ditolak'); END",
       "akun ditolak"},
      {"onboarding_flag",
       "CREATE TRIGGER refuse BEFORE UPDATE ON organizations BEGIN SELECT RAISE(ABORT, 'flag "
       "ditolak'); END",
       "flag ditolak"},
  };
  for (const auto& c : cases) {
    // A new app per case lets the counts below be compared with plain zero and keeps one case from
    // affecting the next.
    TestApp app;
    exec(app, c.trigger);
    auto out = app.call("create_organization", create_input("Toko", "jasa", "org-1"));
    EXPECT_FALSE(out.ok) << c.name;
    // The message raised inside SQLite has to reach the caller without any prefix or rewording.
    EXPECT_EQ(out.text, c.error) << c.name;
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 0) << c.name;
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts"), 0) << c.name;
    // A failed command must return normally through its error path and leave the database lock
    // usable for later calls.
    EXPECT_FALSE(app.db().poisoned());

    // Nothing stays open: once the obstacle is gone the same call succeeds.
    exec(app, "DROP TRIGGER refuse");
    auto retry = app.call("create_organization", create_input("Toko", "jasa", "org-1"));
    EXPECT_TRUE(retry.ok) << c.name << ": " << retry.text;
    // The retry reuses org-1, and create replies an existing row as it stands. Had the
    // organisation row survived the failure, the retry would still succeed but without accounts,
    // so the chart is checked as well as the reply.
    EXPECT_EQ(stored_chart(app, "org-1"), kDefaultChart) << c.name;
  }
}

// One or more rows in every table for an organisation, written directly.
void fill_every_table(TestApp& app, const std::string& org) {
  // Row ids are this prefix plus a fixed suffix, such as org-a-je1 and org-b-je1, so the function
  // can run for two organisations in one database without key collisions.
  const std::string p = org + "-";
  // The lock is kept for the whole function, so the work below goes straight to the connection and
  // makes no app.call.
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  auto& conn = db->conn();
  // Finds the generated id of a default account by its code, so the organisation must have been
  // made through create_organization first. It uses EXPECT because the ASSERT macros cannot be
  // used in a function that returns a value.
  auto account = [&](const char* code) {
    auto id =
        conn.query("SELECT id FROM accounts WHERE organization_id = ?1 AND code = ?2", org, code);
    EXPECT_TRUE(id && id->first_row());
    return id->text_or_empty(0);
  };
  const std::string kas = account("1-1000"), bank = account("1-2000"), revenue = account("4-1000");
  // The order matters because foreign keys are enforced: a row comes after the rows it refers to,
  // as with contact, journal entry, invoice, invoice line. The rows are deliberately cross-linked,
  // with a sub-account under 1-1000, an annual closing that points to je2 and a fixed asset that
  // points to its bill, so that deletion has to cope with these references. Parameters are ?1 the
  // id prefix, ?2 the organisation, ?3 the 1-1000 account, ?4 the 4-1000 account and ?5 the 1-2000
  // account.
  const char* const statements[] = {
      "INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) "
      "VALUES (?1 || 'contact', ?2, 'Pelanggan', 'both', 't', 't')",
      "INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, "
      "created_at, "
      "updated_at) VALUES (?1 || 'sub', ?2, '1-1001', 'Kas Kecil', 'asset', ?3, 0, 't', 't')",
      "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
      "source_type, created_at, "
      "updated_at) VALUES (?1 || 'je1', ?2, 1, '2025-01-31', 'Penjualan', 'invoice', 't', 't'), "
      "(?1 || 'je2', ?2, 2, '2025-12-31', 'Tutup buku', 'closing', 't', 't')",
      "INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) "
      "VALUES (?1 || 'jl1', ?1 || 'je1', ?3, 100, 0), (?1 || 'jl2', ?1 || 'je1', ?4, 0, 100)",
      "INSERT INTO products (id, organization_id, name, quantity_on_hand, created_at, updated_at) "
      "VALUES (?1 || 'product', ?2, 'Kopi', 5, 't', 't')",
      "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, "
      "status, total_amount, "
      "journal_entry_id, created_at, updated_at) VALUES (?1 || 'inv', ?2, 'INV-0001', ?1 || "
      "'contact', "
      "'2025-01-31', '2025-02-28', 'paid', 100, ?1 || 'je1', 't', 't')",
      "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, "
      "amount) "
      "VALUES (?1 || 'invl', ?1 || 'inv', ?1 || 'product', 'Kopi', 1, 100, 100)",
      "INSERT INTO invoice_payments (id, invoice_id, organization_id, amount, date, "
      "journal_entry_id, created_at) "
      "VALUES (?1 || 'invp', ?1 || 'inv', ?2, 100, '2025-02-01', ?1 || 'je1', 't')",
      "INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, "
      "status, closed_at, "
      "closing_journal_entry_id) VALUES (?1 || 'cp1', ?2, 'monthly', '2025-01-01', '2025-01-31', "
      "'closed', 't', "
      "NULL), (?1 || 'cp2', ?2, 'annual', '2025-01-01', '2025-12-31', 'closed', 't', ?1 || 'je2')",
      "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, "
      "total_amount, "
      "category, journal_entry_id, created_at, updated_at) VALUES (?1 || 'bill', ?2, 'BILL-0001', "
      "?1 || 'contact', "
      "'2025-01-05', '2025-02-05', 'paid', 1200, 'prepaid_rent', ?1 || 'je1', 't', 't')",
      "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) "
      "VALUES (?1 || 'billl', ?1 || 'bill', NULL, 'Sewa', 1, 1200, 1200)",
      "INSERT INTO bill_payments (id, bill_id, organization_id, amount, date, journal_entry_id, "
      "created_at) "
      "VALUES (?1 || 'billp', ?1 || 'bill', ?2, 1200, '2025-01-06', ?1 || 'je1', 't')",
      "INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, "
      "acquisition_date, "
      "acquisition_cost, useful_life_months, created_at, updated_at, asset_type, source_bill_id) "
      "VALUES (?1 || 'fa', ?2, 'Sewa Toko', 'AST-001', 'rent', '2025-01-05', 1200, 12, 't', 't', "
      "'prepaid_rent', "
      "?1 || 'bill')",
      "INSERT INTO asset_depreciation (id, asset_id, journal_entry_id, period_date, amount, "
      "created_at) "
      "VALUES (?1 || 'dep', ?1 || 'fa', ?1 || 'je1', '2025-01-31', 100, 't')",
      "INSERT INTO notifications (id, organization_id, notification_type, title, message, "
      "created_at) "
      "VALUES (?1 || 'notif', ?2, 'overdue', 'Jatuh tempo', 'Faktur', 't')",
      "INSERT INTO bank_accounts (id, organization_id, account_id, name, created_at, updated_at) "
      "VALUES (?1 || 'bank', ?2, ?5, 'BCA', 't', 't')",
      "INSERT INTO bank_transactions (id, bank_account_id, date, description, amount, "
      "reconciled_journal_entry_id, "
      "created_at) VALUES (?1 || 'bt', ?1 || 'bank', '2025-02-01', 'Setoran', 100, ?1 || 'je1', "
      "'t')",
      "INSERT INTO tax_payments (id, organization_id, year, month, amount, paid_date, created_at) "
      "VALUES (?1 || 'tax', ?2, 2025, 1, 50, '2025-02-15', 't')",
      "INSERT INTO audit_log (id, organization_id, timestamp, action, entity_type, entity_id, "
      "description) "
      "VALUES (?1 || 'audit', ?2, 't', 'create', 'invoice', ?1 || 'inv', 'Faktur INV-0001')",
      "INSERT INTO scheduled_transactions (id, organization_id, description, account_code, amount, "
      "next_due_date, "
      "is_active, created_at, updated_at) VALUES (?1 || 'sched1', ?2, 'Sewa', '5-1001', 1000, "
      "'2025-02-01', 1, 't', "
      "'t'), (?1 || 'sched2', ?2, 'Listrik', '5-1002', 500, '2025-02-01', 0, 't', 't')",
  };
  for (const char* sql : statements) {
    auto stmt = conn.prepare(sql);
    ASSERT_TRUE(stmt) << sql << ": " << stmt.error().message;
    const std::string s(sql);
    // Each statement uses ?1, so it is bound without a check.
    stmt->bind(1, p);
    // SQLite rejects a bind to an index beyond the statement's highest parameter, so the others
    // are bound only when the text mentions them. The journal_lines statement uses ?1, ?3 and ?4
    // but not ?2, which is simply skipped.
    if (s.find("?2") != std::string::npos) stmt->bind(2, org);
    if (s.find("?3") != std::string::npos) stmt->bind(3, kas);
    if (s.find("?4") != std::string::npos) stmt->bind(4, revenue);
    if (s.find("?5") != std::string::npos) stmt->bind(5, bank);
    auto done = stmt->run();
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }
}

// How many rows of each table belong to an organisation.
const std::vector<std::pair<std::string, std::string>> kOwnedRows = {
    {"organizations", "SELECT COUNT(*) FROM organizations WHERE id = ?1"},
    {"accounts", "SELECT COUNT(*) FROM accounts WHERE organization_id = ?1"},
    {"contacts", "SELECT COUNT(*) FROM contacts WHERE organization_id = ?1"},
    {"journal_entries", "SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1"},
    {"journal_lines",
     "SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id IN "
     "(SELECT id FROM journal_entries WHERE organization_id = ?1)"},
    {"invoices", "SELECT COUNT(*) FROM invoices WHERE organization_id = ?1"},
    {"invoice_lines",
     "SELECT COUNT(*) FROM invoice_lines WHERE invoice_id IN (SELECT id FROM invoices WHERE "
     "organization_id = ?1)"},
    {"products", "SELECT COUNT(*) FROM products WHERE organization_id = ?1"},
    {"closing_periods", "SELECT COUNT(*) FROM closing_periods WHERE organization_id = ?1"},
    {"bills", "SELECT COUNT(*) FROM bills WHERE organization_id = ?1"},
    {"bill_lines",
     "SELECT COUNT(*) FROM bill_lines WHERE bill_id IN (SELECT id FROM bills WHERE organization_id "
     "= ?1)"},
    {"bill_payments", "SELECT COUNT(*) FROM bill_payments WHERE organization_id = ?1"},
    {"invoice_payments", "SELECT COUNT(*) FROM invoice_payments WHERE organization_id = ?1"},
    {"fixed_assets", "SELECT COUNT(*) FROM fixed_assets WHERE organization_id = ?1"},
    {"asset_depreciation",
     "SELECT COUNT(*) FROM asset_depreciation WHERE asset_id IN "
     "(SELECT id FROM fixed_assets WHERE organization_id = ?1)"},
    {"notifications", "SELECT COUNT(*) FROM notifications WHERE organization_id = ?1"},
    {"bank_accounts", "SELECT COUNT(*) FROM bank_accounts WHERE organization_id = ?1"},
    {"bank_transactions",
     "SELECT COUNT(*) FROM bank_transactions WHERE bank_account_id IN "
     "(SELECT id FROM bank_accounts WHERE organization_id = ?1)"},
    {"tax_payments", "SELECT COUNT(*) FROM tax_payments WHERE organization_id = ?1"},
    {"audit_log", "SELECT COUNT(*) FROM audit_log WHERE organization_id = ?1"},
    {"scheduled_transactions",
     "SELECT COUNT(*) FROM scheduled_transactions WHERE organization_id = ?1"},
};

// Takes a snapshot of row counts per table that tests compare as a whole map. Tables without an
// organisation column, such as journal_lines, are counted through their parent. Once the parent
// rows are gone, such a count is 0 even if child rows were left behind, so a zero here does not by
// itself rule out orphans.
std::map<std::string, int64_t> owned_rows(TestApp& app, const std::string& org) {
  auto db = app.db().lock();
  EXPECT_TRUE(db);
  std::map<std::string, int64_t> out;
  for (const auto& [table, sql] : kOwnedRows) out[table] = db->conn().query_int(sql, org).value();
  return out;
}

// Gives each deletion test a fresh database holding org-a, the one to delete, and org-b, the one
// that must stay untouched. GoogleTest constructs a new fixture object per test, so deletions and
// triggers do not carry over.
class DeleteOrganization : public ::testing::Test {
 protected:
  // Both organisations must exist before they are filled, because the filling looks up accounts
  // from their charts, and the snapshots come last. A failed ASSERT here makes GoogleTest skip the
  // test body, so no test runs on half-built data.
  void SetUp() override {
    ASSERT_TRUE(app.call("create_organization", create_input("Dihapus", "dagang", "org-a")).ok);
    ASSERT_TRUE(app.call("create_organization", create_input("Tetap", "jasa", "org-b")).ok);
    fill_every_table(app, "org-a");
    fill_every_table(app, "org-b");
    a_before = owned_rows(app, "org-a");
    b_before = owned_rows(app, "org-b");
    // One entry per table in kOwnedRows; a table name listed twice would collapse in the map and
    // lower this number.
    ASSERT_EQ(a_before.size(), 21u);
    for (const auto& [table, n] : a_before)
      ASSERT_GT(n, 0) << table << " needs a row for the test to mean anything";
  }

  TestApp app;
  // Baselines that the tests compare against. A test that adds rows of its own has to take the
  // affected one again first.
  std::map<std::string, int64_t> a_before, b_before;
};

TEST_F(DeleteOrganization, RemovesEveryRowOfTheOrganisationAndNoOther) {
  auto out = app.call("delete_organization", Json{{"organizationId", "org-a"}});
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, "null");

  for (const auto& [table, n] : owned_rows(app, "org-a")) EXPECT_EQ(n, 0) << table;
  // org-b was filled with the same kinds of rows, so a delete that forgot its organisation filter
  // on some table would lower one of these counts.
  EXPECT_EQ(owned_rows(app, "org-b"), b_before);
  // No orphan is left anywhere: every remaining row belongs to the other organisation.
  for (const auto& [table, n] : b_before)
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM " + table), n) << table;

  // org-a was created first and was therefore the one replied until now; with it gone, the reply
  // moves on to org-b.
  EXPECT_EQ(app.call("get_organization").json()["id"], "org-b");
}

// Ids are matched exactly: a different case or a trailing blank does not find org-a. A second
// delete of the same id gets the same reply as an id that never existed.
TEST_F(DeleteOrganization, UnknownOrAlreadyDeletedIsNotFound) {
  for (const char* id : {"no-such-org", "ORG-A", "org-a ", ""}) {
    auto out = app.call("delete_organization", Json{{"organizationId", id}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Organisasi tidak ditemukan.") << id;
  }
  // Confirms that none of the near misses above removed anything.
  EXPECT_EQ(owned_rows(app, "org-a"), a_before);

  ASSERT_TRUE(app.call("delete_organization", Json{{"organizationId", "org-a"}}).ok);
  auto again = app.call("delete_organization", Json{{"organizationId", "org-a"}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.text, "Organisasi tidak ditemukan.");
  EXPECT_EQ(owned_rows(app, "org-b"), b_before);

  // Leaving the argument out is reported as an argument error, separate from the not-found
  // message.
  auto missing = app.call("delete_organization");
  EXPECT_EQ(missing.text,
            "invalid args `organizationId` for command `delete_organization`: command "
            "delete_organization missing "
            "required key organizationId");
}

// Blocks the delete at several tables in turn. Tables emptied before the blocked one must get
// their rows back, which is why the full snapshots are compared and not just the table that
// refused.
TEST_F(DeleteOrganization, FailurePartWayLeavesNothingHalfDeleted) {
  struct Case {
    const char* table;
    const char* error;
  } cases[] = {
      {"notifications", "hapus ditolak: notifications"},
      {"journal_entries", "hapus ditolak: journal_entries"},
      {"accounts", "hapus ditolak: accounts"},
      {"scheduled_transactions", "hapus ditolak: scheduled_transactions"},
      {"organizations", "hapus ditolak: organizations"},
  };
  for (const auto& c : cases) {
    // The table name is part of the raised message, so the reply also shows that the intended
    // trigger caused the failure.
    exec(app, std::string("CREATE TRIGGER refuse BEFORE DELETE ON ") + c.table +
                  " BEGIN SELECT RAISE(ABORT, '" + c.error + "'); END");
    auto out = app.call("delete_organization", Json{{"organizationId", "org-a"}});
    EXPECT_FALSE(out.ok) << c.table;
    EXPECT_EQ(out.text, c.error);
    EXPECT_EQ(owned_rows(app, "org-a"), a_before) << c.table;
    EXPECT_EQ(owned_rows(app, "org-b"), b_before) << c.table;
    // The cases share one database. Dropping the trigger frees its name for the next pass, and the
    // next comparison with a_before is valid only because this pass restored everything.
    exec(app, "DROP TRIGGER refuse");
  }
  // With no trigger left, the same call must succeed, so the five refused attempts left nothing
  // behind that blocks a later delete.
  ASSERT_TRUE(app.call("delete_organization", Json{{"organizationId", "org-a"}}).ok);
  for (const auto& [table, n] : owned_rows(app, "org-a")) EXPECT_EQ(n, 0) << table;
}

TEST_F(DeleteOrganization, ReferenceFromAnotherOrganisationRefusesTheWholeDeletion) {
  // An older book may hold an account whose parent belongs to another
  // organisation (the accounts command no longer writes one).
  const std::string parent =
      app.texts("SELECT id FROM accounts WHERE organization_id = 'org-a' AND code = '1-1000'")
          .at(0);
  const auto child = app.call("create_account", Json{{"input",
                                                      {{"organization_id", "org-b"},
                                                       {"code", "1-1900"},
                                                       {"name", "Kas Titipan"},
                                                       {"account_type", "asset"}}}});
  ASSERT_TRUE(child.ok);
  // The child belongs to org-b but now points to org-a's 1-1000 account. Deleting org-a would
  // leave that reference dangling, and the row holding it is not org-a's to delete.
  exec(app, "UPDATE accounts SET parent_id = '" + parent + "' WHERE id = '" + child.json()["id"].get<std::string>() +
                "'");
  // org-b has gained an account since SetUp, 22 instead of 21, so its baseline is taken again
  // before the delete.
  b_before = owned_rows(app, "org-b");

  auto out = app.call("delete_organization", Json{{"organizationId", "org-a"}});
  EXPECT_FALSE(out.ok);
  // This is SQLite's own message, passed on unchanged. The deletion neither clears the foreign
  // parent link nor removes the child; it gives up as a whole, and both snapshots must still
  // match.
  EXPECT_EQ(out.text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(owned_rows(app, "org-a"), a_before);
  EXPECT_EQ(owned_rows(app, "org-b"), b_before);
}

}  // namespace
}  // namespace bukira::commands
