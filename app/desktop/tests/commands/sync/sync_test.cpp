/*
 * Puts a book through the commands that carry its records between installations, and checks both
 * the replies and what is stored. Books are filled by commands or by plain SQL. Their rows are
 * then read out as sync records, one entry or document at a time or the whole organisation at
 * once, and records are handed to the apply, whose reply counts them and words each refusal. Most
 * tests compare the exported rows, or the derived month, day and cash-flow figures, from before
 * and after, so a refused record that left a trace shows up. The clock is set by hand, which makes
 * the time stamps in the replies exact. Large pulls are checked for their indexes and log file as
 * well, because they have to end with the same books as small ones.
 */
#include "commands/sync/sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "db/database.h"
#include "db/derived_tables.h"
#include "reply/decode.h"
#include "reply/encode.h"
#include "reply/json.h"
#include "support/test_app.h"
#include "support/trade_books.h"
#include "support/two_installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;
using testing::TwoInstallations;

// A book with one organisation, its clock standing at 08:00 on 5 March 2025, which is why replies
// in the tests carry that stamp. Members are initialised in the order they are declared and the
// organisation is made through the app, so the app has to stay the first of them.
struct Ledger {
  TestApp app{parse_utc("2025-03-05T08:00:00")};
  std::string org = app.create_org();
  // Account ids by account code, for this organisation alone. Ids differ from book to book, so
  // tests name accounts by code. Looking up with at() throws on an unknown code, whereas square
  // brackets would add it with an empty id and the mistake would surface later as a refused line.
  std::map<std::string, std::string> account;

  // Reads the ids back through a command once the organisation exists. An organisation a test
  // creates afterwards has accounts of its own, which are not in this map and have to be listed
  // separately.
  Ledger() {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
  }

  // Makes a balanced entry through the command a user's own entry takes: the amount is debited to
  // 5-1003 and credited to 1-1000. It is dated 4 March, the day before the clock, so a test can
  // tell the entry's date from its creation stamp.
  Json create(const std::string& description, double amount) {
    // The debit line comes first and has a description, the credit line second and has none. Tests
    // rely on both: they change lines[0] as the debit and lines[1] as the credit, and expect the
    // missing description to travel as null.
    Json lines = Json::array({{{"account_id", account.at("5-1003")},
                               {"debit_amount", amount},
                               {"credit_amount", 0},
                               {"description", "Kertas"}},
                              {{"account_id", account.at("1-1000")}, {"debit_amount", 0}, {"credit_amount", amount}}});
    return app.ok(
        "create_journal_entry",
        {{"input",
          {{"organization_id", org}, {"date", "2025-03-04"}, {"description", description}, {"lines", lines}}}});
  }

  // Returns the whole outcome instead of the parsed reply, because some tests need the exact reply
  // text, such as a bare null, and others need the call to fail.
  testing::CallOutcome payload(const std::string& id) {
    return app.call("get_journal_sync_payload", {{"journalEntryId", id}});
  }

  // Writes past the commands, so a test can store rows that no command would make. The book's lock
  // is held until the function returns, hence a caller must not hold it too. A failing assertion
  // here leaves this function only; the calling test runs on with the failure recorded.
  void sql(const std::string& statement) {
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(statement));
  }
};

// The record as replies carry it and as the apply reads it (its data in
// place) read alike and refuse alike.
template <class RemoteEntity>
void reads_both_forms_and_refuses_any_defect() {
  // A complete record, which each object case below copies and then spoils in one place, so that a
  // refusal can have no other cause. The positional form gives the same five members in this same
  // order, without their names.
  const Json full = {{"entity_type", "contact"},
                     {"entity_id", "c-1"},
                     {"action", "delete"},
                     {"data", Json::object()},
                     {"timestamp", "2025-03-05T08:00:00.000Z"}};
  struct Case {
    const char* name;
    Json value;
    std::string error;  // empty: read
  };
  // Gives a copy of the complete record with one member gone. A missing member and a member that
  // is null are different cases: data may be null, but data left out is refused.
  auto without = [&](const char* key) {
    Json v = full;
    v.erase(key);
    return v;
  };
  // Gives a copy with one member set or added. Adding an unknown member, such as device_id, must
  // not disturb the reading.
  auto with = [&](const char* key, Json member) {
    Json v = full;
    v[key] = std::move(member);
    return v;
  };
  // Each refusal is compared word for word, since the text reaches the caller as it stands. The
  // two length errors differ: with four elements the text names the struct and the five it needs,
  // with six it asks for fewer elements.
  const std::vector<Case> cases{
      {"object", full, ""},
      {"extra members are ignored", with("device_id", "d-9"), ""},
      {"data may be null", with("data", nullptr), ""},
      {"an empty text is a text", with("entity_id", ""), ""},
      {"five-element array", Json::array({"contact", "c-1", "delete", Json::object(), "2025-03-05T08:00:00.000Z"}), ""},
      {"timestamp missing", without("timestamp"), "missing field `timestamp`"},
      {"data missing", without("data"), "missing field `data`"},
      {"entity id a number", with("entity_id", 7), "invalid type: integer `7`, expected a string"},
      {"action null", with("action", nullptr), "invalid type: null, expected a string"},
      {"four elements", Json::array({"contact", "c-1", "delete", Json::object()}),
       "invalid length 4, expected struct RemoteEntity with 5 elements"},
      {"six elements", Json::array({"contact", "c-1", "delete", Json::object(), "t", "x"}),
       "invalid length 6, expected fewer elements in array"},
      {"a string", "contact", "invalid type: string \"contact\", expected struct RemoteEntity"},
  };
  // An empty error marks a case that must be read. The type is checked then because each such case
  // carries "contact" there, in the object form and in the positional one alike.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = command::decode<RemoteEntity>(c.value);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(read->entity_type, "contact");
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.error);
    }
  }

}

// Both record types go through the same cases and then show where they differ: one holds its data
// by itself and can be written back, the other points at the data inside the JSON it was read
// from.
TEST(RemoteEntity, ReadsBothFormsAndRefusesAnyDefect) {
  reads_both_forms_and_refuses_any_defect<commands::RemoteEntity>();
  reads_both_forms_and_refuses_any_defect<commands::RemoteRecord>();
  // The keys stand out of alphabetical order and one value is null, so that sorting the keys or
  // dropping nulls on the way through would change the text compared at the end.
  const Json data = {{"z", 1}, {"a", nullptr}};
  // The last element is "t", which is no time stamp. The record is read all the same: decoding
  // asks for a text there and does not look at its form.
  const Json received = Json::array({"contact", "c-1", "delete", data, "t"});
  auto in_place = command::decode<commands::RemoteRecord>(received);
  ASSERT_TRUE(in_place);
  // Comparing addresses, not values, proves that the data was not copied. It follows that the JSON
  // a RemoteRecord was read from has to outlive the record, and must not be changed while the
  // record is in use.
  EXPECT_EQ(in_place->data.value, &received[3]);

  const Json full = {{"entity_type", "contact"},
                     {"entity_id", "c-1"},
                     {"action", "delete"},
                     {"data", data},
                     {"timestamp", "2025-03-05T08:00:00.000Z"}};
  auto read = command::decode<commands::RemoteEntity>(full);
  ASSERT_TRUE(read);
  // Written back with the five keys in their order and the data unchanged.
  EXPECT_EQ(command::to_json_text(command::encode(*read)),
            R"({"entity_type":"contact","entity_id":"c-1","action":"delete","data":{"z":1,"a":null},)"
            R"("timestamp":"2025-03-05T08:00:00.000Z"})");
}

// An unknown id is not an error: the call succeeds and replies null, so a caller has to look at
// the reply itself and not merely at whether the call went well.
TEST(GetJournalSyncPayload, UnknownIdRepliesNull) {
  Ledger l;
  auto outcome = l.payload("no-such-entry");
  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, "null");
}

TEST(GetJournalSyncPayload, CarriesTheEntryRowAndItsLinesWithKeysInByteOrder) {
  Ledger l;
  auto entry = l.create("Beli ATK", 150000);
  const std::string id = entry["id"].get<std::string>();
  // The clock moves on after the entry was made, so the record's own stamp can be told from the
  // entry's created_at. The half second shows the format as well: a whole second is written
  // without a fraction, as in 08:00:00+00:00, and 0.5 is written as .500.
  l.app.set_now(parse_utc("2025-03-06T10:15:00.5"));

  auto outcome = l.payload(id);
  ASSERT_TRUE(outcome.ok) << outcome.text;
  const std::string line1 = entry["lines"][0]["id"].get<std::string>();
  const std::string line2 = entry["lines"][1]["id"].get<std::string>();
  // The text is compared and not the parsed value, because the order of keys and the form of
  // numbers matter here: amounts are written with a fraction even when whole (0.0, 150000.0),
  // while the entry number and the posted flag are integers. Each line carries its account's code
  // beside the account's id.
  EXPECT_EQ(outcome.text,
            R"({"entity_type":"journal_entry","entity_id":")" + id + R"(","action":"create","data":{)" +
                R"("created_at":"2025-03-05T08:00:00+00:00","date":"2025-03-04","description":"Beli ATK",)" +
                R"("entry_number":1,"id":")" + id + R"(","is_posted":1,"lines":[)" +
                R"({"account_code":"5-1003","account_id":")" + l.account["5-1003"] +
                R"(","credit_amount":0.0,"debit_amount":150000.0,"description":"Kertas","id":")" + line1 + R"("},)" +
                R"({"account_code":"1-1000","account_id":")" + l.account["1-1000"] +
                R"(","credit_amount":150000.0,"debit_amount":0.0,"description":null,"id":")" + line2 + R"("}],)" +
                R"("organization_id":")" + l.org +
                R"(","source_id":null,"source_type":"manual","updated_at":"2025-03-05T08:00:00+00:00"},)" +
                R"("timestamp":"2025-03-06T10:15:00.500+00:00"})");
}

TEST(GetJournalSyncPayload, VoidedEntryAndItsReversalTravelAsStored) {
  Ledger l;
  const std::string id = l.create("Beli ATK", 150000)["id"].get<std::string>();
  // Deleting an entry by command does not remove its row. The entry stays posted with its lines,
  // its source type becomes "voided" and its description gains a prefix, and a second entry is
  // made that reverses it. Both have to travel for another book to come to the same balance.
  ASSERT_TRUE(l.app.call("delete_journal_entry", {{"journalEntryId", id}}).ok);

  auto voided = l.payload(id).json();
  EXPECT_EQ(voided["action"], "create");
  EXPECT_EQ(voided["data"]["source_type"], "voided");
  EXPECT_EQ(voided["data"]["description"], "[BATAL] Beli ATK");
  EXPECT_EQ(voided["data"]["is_posted"], 1);
  EXPECT_EQ(voided["data"]["lines"].size(), 2u);
  EXPECT_EQ(voided["data"]["lines"][0]["description"], "Kertas");

  // Takes the first entry of the list to be the reversal; the check of its source type below would
  // fail if the list began with the voided entry instead.
  const std::string reversal_id =
      l.app.ok("list_journal_entries", {{"organizationId", l.org}})[0]["id"].get<std::string>();
  auto reversal = l.payload(reversal_id).json();
  EXPECT_EQ(reversal["entity_id"], reversal_id);
  EXPECT_EQ(reversal["data"]["source_type"], "reversal");
  // The reversal points at the entry it undoes through source_id, and its lines have their sides
  // swapped: the 150,000 debited on the original's first line comes back as a credit on the
  // reversal's first line.
  EXPECT_EQ(reversal["data"]["source_id"], id);
  EXPECT_EQ(reversal["data"]["lines"][0]["credit_amount"], 150000.0);
  EXPECT_EQ(reversal["data"]["lines"][0]["description"], "Reversal");
}

TEST(GetJournalSyncPayload, UnreadableRowsGiveNullOrAreLeftOut) {
  Ledger l;
  const std::string id = l.create("Beli ATK", 150000)["id"].get<std::string>();
  l.sql(
      "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, is_posted, created_at, "
      "updated_at) VALUES ('no-lines', '" +
      l.org + "', 2, '2025-03-04', 'Kosong', 1, 'now', 'now')");
  // An entry without lines still has a payload, with an empty list and not null or a missing
  // member. That keeps it apart from an entry whose own row cannot be read, which replies null
  // further down.
  EXPECT_EQ(l.payload("no-lines").json()["data"]["lines"], Json::array());

  // A line whose amount is text cannot travel; the entry's other lines still do.
  l.sql("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) VALUES ('bad', '" +
        id + "', '" + l.account["1-2000"] + "', 'banyak', 0)");
  // SQLite keeps a text that does not look like a number as text even in a numeric column, so the
  // row 'bad' is really stored with 'banyak' as its amount. Two lines are left, the ones the entry
  // was created with.
  auto lines = l.payload(id).json()["data"]["lines"];
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0]["id"], "bad");
  EXPECT_NE(lines[1]["id"], "bad");

  // An entry row that cannot be read is as good as missing.
  l.sql("UPDATE journal_entries SET entry_number = 'tiga' WHERE id = 'no-lines'");
  EXPECT_EQ(l.payload("no-lines").text, "null");
}

// Three entries are expected from two calls of create: voiding the second leaves it in the list
// and adds its reversal. The entry written for the other organisation must not appear, and neither
// an empty nor an unknown organisation is an error.
TEST(ListJournalIdsForOrg, ListsEveryEntryOfTheOrganisation) {
  Ledger l;
  EXPECT_EQ(l.app.ok("list_journal_ids_for_org", {{"organizationId", l.org}}), Json::array());
  EXPECT_EQ(l.app.ok("list_journal_ids_for_org", {{"organizationId", "no-such-org"}}), Json::array());

  const std::string kept = l.create("Beli ATK", 100)["id"].get<std::string>();
  const std::string voided = l.create("Salah input", 200)["id"].get<std::string>();
  ASSERT_TRUE(l.app.call("delete_journal_entry", {{"journalEntryId", voided}}).ok);
  const std::string other = l.app.create_org("Usaha Lain");
  l.sql(
      "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, is_posted, created_at, "
      "updated_at) VALUES ('elsewhere', '" +
      other + "', 1, '2025-03-04', 'Lain', 1, 'now', 'now')");

  std::vector<std::string> ids;
  for (const auto& id : l.app.ok("list_journal_ids_for_org", {{"organizationId", l.org}})) {
    ids.push_back(id.get<std::string>());
  }
  std::vector<std::string> expected{kept, voided};
  // The reversal's id is not returned by the call that voids, so it is looked up among the entries
  // by its source type.
  for (const auto& e : l.app.ok("list_journal_entries", {{"organizationId", l.org}})) {
    if (e["source_type"] == "reversal") expected.push_back(e["id"].get<std::string>());
  }
  // Both lists are sorted before they are compared, as the order in which the ids come back is not
  // part of what is checked.
  std::sort(ids.begin(), ids.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
}


// --- export and apply -------------------------------------------------------

// Rows of every synchronised kind, written straight into the tables.
void add_documents(Ledger& l) {
  // The contact goes in before the invoice and the bill that name it. The product's quantity of 4
  // at 1,500 is backed by an opening movement of the same figures, so stock and movements agree.
  // Stamps such as 't1' are no dates on purpose: the export has to hand them on as they are
  // stored. The NULL email and sku show that empty columns travel as null.
  l.sql("INSERT INTO contacts (id, organization_id, name, contact_type, email, created_at, updated_at) VALUES "
        "('c-1', '" + l.org + "', 'Pelanggan', 'customer', NULL, '2025-03-01T00:00:00+00:00', 't2');"
        "INSERT INTO products (id, organization_id, name, sku, category, unit, average_cost, selling_price, "
        "quantity_on_hand, is_active, created_at, updated_at) VALUES ('p-1', '" + l.org +
        "', 'Kopi', NULL, 'Minuman', 'pcs', 1500, 2500, 4, 0, 't1', 't2');"
        "INSERT INTO stock_movements (id, organization_id, product_id, quantity, unit_cost, enters_average, kind, "
        "created_at) VALUES ('m-1', '" + l.org + "', 'p-1', 4, 1500, 1, 'opening', 't1');"
        "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, "
        "total_amount, journal_entry_id, notes, created_at, updated_at) VALUES ('i-1', '" + l.org +
        "', 'INV-0001', 'c-1', '2025-03-01', '2025-03-31', 'unpaid', 7000, NULL, NULL, 't1', 't2');"
        "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
        "category, created_at, updated_at) VALUES ('b-1', '" + l.org +
        "', 'BILL-0001', 'c-1', '2025-03-01', '2025-03-31', 'paid', 9000, 'inventory', 't1', 't2');");
}

// Checks what holds for every exported record in one loop, then looks at single kinds. The clock
// is moved before the export, so the common stamp of 6 March can only come from the moment of
// exporting and not from the rows.
TEST(ExportAllForSync, EveryRowOfTheOrganisationInTypeOrderWithOneTimeStamp) {
  Ledger l;
  EXPECT_EQ(l.app.ok("export_all_for_sync", {{"organizationId", "no-such-org"}}), Json::array());
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  add_documents(l);
  const std::string other = l.app.create_org("Usaha Lain");
  l.app.set_now(parse_utc("2025-03-06T10:15:00"));

  auto records = l.app.ok("export_all_for_sync", {{"organizationId", l.org}});
  std::vector<std::string> types;
  for (const auto& r : records) {
    // A type is added only when it differs from the one before, so the list has one name for each
    // unbroken run. If records of one type came in two separate runs, the name would appear twice
    // and the comparison below would fail.
    if (types.empty() || types.back() != r["entity_type"]) types.push_back(r["entity_type"].get<std::string>());
    EXPECT_EQ(r["action"], "create");
    EXPECT_EQ(r["timestamp"], "2025-03-06T10:15:00+00:00");
    EXPECT_EQ(r["entity_id"], r["data"]["id"]);
    EXPECT_EQ(r["data"]["organization_id"], l.org);
    std::vector<std::string> keys;
    for (const auto& [key, value] : r["data"].items()) keys.push_back(key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << r.dump();
  }
  EXPECT_EQ(types, (std::vector<std::string>{"account", "contact", "product", "journal_entry", "bill", "invoice"}));
  // Twenty accounts come with a new organisation, as the other one's export shows at the end. The
  // five others are one contact, one product, one entry, one bill and one invoice. The stock
  // movement is not a record of its own: it travels inside its product.
  EXPECT_EQ(records.size(), 20u + 5u);

  // Finds the first record of a type, or an empty value if there is none. That is enough here
  // because each kind other than the accounts has a single row.
  auto find = [&](const std::string& type) {
    for (const auto& r : records)
      if (r["entity_type"] == type) return r;
    return Json();
  };
  EXPECT_EQ(command::to_json_text(find("product")["data"]),
            R"({"average_cost":1500.0,"category":"Minuman","created_at":"t1","id":"p-1","is_active":0,"name":"Kopi",)"
            R"("organization_id":")" +
                l.org + R"(","quantity_on_hand":4.0,"selling_price":2500.0,"sku":null,"stock_movements":[)" +
                R"({"created_at":"t1","enters_average":1,"id":"m-1","kind":"opening","product_id":"p-1",)" +
                R"("quantity":4.0,"unit_cost":1500.0}],"unit":"pcs","updated_at":"t2"})");
  EXPECT_EQ(find("bill")["data"]["category"], "inventory");
  EXPECT_EQ(find("bill")["data"]["payments"], Json::array());
  EXPECT_EQ(find("contact")["data"]["email"], nullptr);
  auto journal = find("journal_entry");
  EXPECT_EQ(journal["entity_id"], entry);
  EXPECT_EQ(journal["data"]["lines"].size(), 2u);
  EXPECT_TRUE(journal["data"]["entry_number"].is_number_integer());

  // A row that cannot be read is left out without a word; the others stay.
  l.sql("UPDATE products SET is_active = 'ya' WHERE id = 'p-1'");
  // The flag is stored as the text 'ya', which does not read as a number. The export has one
  // record less and still succeeds, so a caller cannot tell from the reply that a product was
  // passed over.
  auto again = l.app.ok("export_all_for_sync", {{"organizationId", l.org}});
  EXPECT_EQ(again.size(), records.size() - 1);
  EXPECT_EQ(l.app.ok("export_all_for_sync", {{"organizationId", other}}).size(), 20u);
}

// The full export and the payload of a single entry must produce the same text for the same entry,
// or a book would differ according to which of the two sent it. The entries chosen are the ones
// where two ways of writing could part: voided, reversed, without lines, with odd characters and
// with unreadable amounts.
TEST(ExportAllForSync, EachEntryTravelsAsItsOwnPayload) {
  Ledger l;
  l.create("Beli ATK", 150000);
  const std::string voided = l.create("Salah input", 2500.5)["id"].get<std::string>();
  ASSERT_TRUE(l.app.call("delete_journal_entry", {{"journalEntryId", voided}}).ok);
  // Quotes, a line break, a backslash and a tab each need escaping in JSON, and 0.1 has no exact
  // binary form, so a difference in how either side writes texts or numbers would show here.
  const std::string odd = l.create("Kertas \"A4\"\n\\ tab\t", 0.1)["id"].get<std::string>();
  l.sql(
      "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, is_posted, created_at, "
      "updated_at) VALUES ('no-lines', '" +
      l.org + "', 9, '2025-03-04', 'Kosong', 0, 'now', 'now')");
  // Lines that cannot be read are left out, an infinite amount reads as null.
  l.sql("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) VALUES ('bad', '" +
        odd + "', '" + l.account["1-2000"] + "', 'banyak', 0), ('huge', '" + odd + "', '" + l.account["1-2000"] +
        "', 1e999, 0)");

  auto records = l.app.ok("export_all_for_sync", {{"organizationId", l.org}});
  size_t entries = 0;
  for (const auto& r : records) {
    if (r["entity_type"] != "journal_entry") continue;
    ++entries;
    const std::string id = r["entity_id"].get<std::string>();
    SCOPED_TRACE(id);
    // The texts are compared and not the values, so the order of keys and the form of numbers have
    // to match too. The outer record is left out because its stamp tells when it was made.
    EXPECT_EQ(command::to_json_text(r["data"]), command::to_json_text(l.payload(id).json()["data"]));
  }
  EXPECT_EQ(entries, 5u);  // with the reversal of the voided entry
}

// A line that cannot be read while the entry's lines are stepped through
// (here an amount that overflows as it is read) fails the full export as it
// fails the entry's payload, instead of the entry travelling without it.
TEST(ExportAllForSync, ALineThatFailsToReadFailsTheExportLikeThePayload) {
  Ledger l;
  const std::string id = l.create("Beli ATK", 150000)["id"].get<std::string>();
  l.create("Beli Kertas", 2500);
  {
    // The block around these two lines gives the lock back before l.sql below takes it for itself.
    // The derived tables are paused before journal_lines is renamed and a view takes its name.
    auto db = l.app.db().lock();
    ASSERT_TRUE(db::pause_derived_tables(db->conn()));
  }
  // The view answers like the table except for one amount: abs of the smallest 64-bit integer has
  // no 64-bit result, and SQLite raises "integer overflow" while it steps to that row. The number
  // is written as a subtraction because its digits without the sign would be too large for an
  // integer. Only the credit line of the first entry is affected, so the second entry stays
  // readable.
  l.sql("ALTER TABLE journal_lines RENAME TO stored_lines; "
        "CREATE VIEW journal_lines AS SELECT rowid AS rowid, id, journal_entry_id, account_id, "
        "CASE WHEN account_id = '" + l.account["1-1000"] + "' AND journal_entry_id = '" + id +
        "' THEN abs(-9223372036854775807 - 1) ELSE debit_amount END AS debit_amount, credit_amount, description "
        "FROM stored_lines");
  auto payload = l.payload(id);
  EXPECT_FALSE(payload.ok);
  EXPECT_EQ(payload.text, "integer overflow");
  // The whole export fails because of one line of one entry, with the same words as that entry's
  // payload. An amount that is merely text is another matter: such a line is left out and the
  // export goes on.
  auto exported = l.app.call("export_all_for_sync", {{"organizationId", l.org}});
  EXPECT_FALSE(exported.ok);
  EXPECT_EQ(exported.text, "integer overflow");
}

// Applies records to the organisation given (none: unbound).
// The records as a pull hands them over: as text, read by the engine.
Json apply(Ledger& l, Json entities, std::optional<std::string> org = std::nullopt) {
  // Without an organisation the member is left out altogether, not sent as null. The call is
  // expected to succeed even when records are refused, since refusals are listed in the reply; a
  // call that fails as a whole is recorded as a test failure and gives back an empty value.
  Json input = {{"entities", std::move(entities)}};
  if (org) input["organization_id"] = *org;
  const auto outcome = l.app.call_text("apply_remote_changes", command::to_json_text(Json{{"input", input}}));
  EXPECT_TRUE(outcome.ok) << outcome.text;
  return outcome.ok ? outcome.json() : Json();
}

// The id of the record is given apart from the data, so a test can build a delete with empty data,
// or data that names something else. The stamp is the same for each record, hence nothing in these
// tests depends on one record being newer than another.
Json record(const std::string& type, const std::string& id, const std::string& action, Json data) {
  return {{"entity_type", type}, {"entity_id", id}, {"action", action}, {"data", std::move(data)},
          {"timestamp", "2025-03-05T08:00:00.000Z"}};
}

TEST(ApplyRemoteChanges, ExportAppliedToAFreshInstallationGivesTheSameBooks) {
  Ledger source;
  source.create("Beli ATK", 150000);
  source.create("Beli Kertas", 2500.5);
  add_documents(source);
  auto records = source.app.ok("export_all_for_sync", {{"organizationId", source.org}});
  // Handed over in reverse: the apply order puts accounts first anyway.
  Json reversed = Json::array();
  for (auto it = records.rbegin(); it != records.rend(); ++it) reversed.push_back(*it);

  TestApp target{parse_utc("2025-03-07T08:00:00")};
  // The organisation is made first, with the source's id, because it is not among the kinds the
  // export carries, and a record whose organisation is not in the book is refused.
  target.ok("create_organization", {{"input", {{"id", source.org}, {"name", "Toko Maju"}, {"business_type", "dagang"}}}});
  auto result = target.ok("apply_remote_changes", {{"input", {{"entities", reversed}, {"organization_id", source.org}}}});
  EXPECT_EQ(command::to_json_text(result),
            R"({"applied":)" + std::to_string(records.size()) +
                R"(,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");

  auto copy = target.ok("export_all_for_sync", {{"organizationId", source.org}});
  // Keeps the data of each record under its id and drops the rest. The outer stamps differ, as the
  // target's clock stands two days later, and the order of the records is not the point here.
  auto by_id = [](const Json& list) {
    std::map<std::string, std::string> out;
    for (const auto& r : list) out[r["entity_id"].get<std::string>()] = command::to_json_text(r["data"]);
    return out;
  };
  EXPECT_EQ(by_id(copy), by_id(records));
  // Equal records might still hide a line written twice or lost, so the copied lines are also
  // added up: debits less credits has to be zero.
  EXPECT_EQ(target.count("SELECT SUM(debit_amount) - SUM(credit_amount) FROM journal_lines"), 0);
}

// A large pull fills the journal's indexes whole, and leaves a log file no
// larger than its limit once it has answered, though the whole pull went
// through the log. A copy of the folder taken at that moment, as a crash
// would leave it, opens with every record.
TEST(ApplyRemoteChanges, ALargePullLeavesItsIndexesWholeAndTheLogCutBack) {
  // The second folder receives the copy taken while the app is still open. Closing the app first
  // would let it tidy up its log, and the copy would no longer show what a crash leaves behind.
  const auto dir = testing::make_temp_dir();
  const auto crashed = testing::make_temp_dir();
  const auto log = dir / (std::string(db::kDatabaseFileName) + "-wal");
  {
    TestApp app(TestApp::ExistingFolder{dir}, parse_utc("2025-03-05T08:00:00"));
    const std::string org = app.create_org();
    std::map<std::string, std::string> account;
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    Json records = Json::array();
    // Texts as long as a text may be, for the pull to go past the log's limit.
    const std::string note(1000, 'x');
    // Each entry has three texts of 1,000 characters, its own and one on either line, so 6,000
    // entries bring about 18 million characters besides the indexes. The amount equals the running
    // number, which gives sums that can be worked out by hand and lets a row be found by its
    // amount.
    for (int i = 1; i <= 6000; ++i) {
      const std::string id = "pulled-" + std::to_string(i);
      Json lines = Json::array({{{"id", id + "-d"},
                                 {"account_id", account.at("1-1000")},
                                 {"debit_amount", i},
                                 {"credit_amount", 0},
                                 {"description", note}},
                                {{"id", id + "-c"},
                                 {"account_id", account.at("4-1000")},
                                 {"debit_amount", 0},
                                 {"credit_amount", i},
                                 {"description", note}}});
      records.push_back(record("journal_entry", id, "create",
                               {{"id", id},
                                {"organization_id", org},
                                {"entry_number", i},
                                {"date", "2025-03-01"},
                                {"description", note},
                                {"is_posted", 1},
                                {"lines", lines}}));
    }
    auto result = app.ok("apply_remote_changes", {{"input", {{"entities", records}, {"organization_id", org}}}});
    EXPECT_EQ(command::to_json_text(result), R"({"applied":6000,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
    EXPECT_EQ(app.texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << "every index holds every row";
    // INDEXED BY makes SQLite use this index or fail, so an entry missing from the index would be
    // missing from the answer, where a plain query might have read the table and hidden the gap.
    // The range 2999 to 3001 picks three neighbours out of the middle of the load.
    EXPECT_EQ(app.texts("SELECT group_concat(journal_entry_id, ' ') FROM (SELECT journal_entry_id FROM journal_lines "
                        "INDEXED BY idx_journal_lines_account WHERE account_id = '" + account.at("4-1000") +
                        "' AND debit_amount = 0 AND credit_amount BETWEEN 2999 AND 3001)"),
              std::vector<std::string>{"pulled-2999 pulled-3000 pulled-3001"});
    // The size of the database file stands in for the size of the pull: if the data were smaller
    // than the limit, a log below the limit would prove nothing.
    EXPECT_GT(std::filesystem::file_size(app.db_file()), static_cast<uintmax_t>(db::kLogSizeLimit))
        << "the pull was larger than the log's limit";
    EXPECT_LE(std::filesystem::file_size(log), static_cast<uintmax_t>(db::kLogSizeLimit));

    // Both files are needed, since committed pages may still be in the log and not yet in the
    // database file. The shared-memory file is not copied, because SQLite builds it again from the
    // log when it opens the book.
    for (const auto& name : {std::string(db::kDatabaseFileName), std::string(db::kDatabaseFileName) + "-wal"}) {
      std::filesystem::copy_file(dir / name, crashed / name);
    }
    {
      TestApp after_crash(TestApp::ExistingFolder{crashed});
      EXPECT_EQ(after_crash.count("SELECT COUNT(*) FROM journal_entries"), 6000);
      EXPECT_EQ(after_crash.count("SELECT COUNT(*) FROM journal_lines"), 12000);
      // Each entry debits its own number, so the total is 1 + 2 + ... + 6000 = 6000 × 6001 / 2 =
      // 18,003,000. The month totals are a derived table, so this shows that it came through the
      // crash together with the lines it sums.
      EXPECT_EQ(after_crash.count("SELECT SUM(debit_total) FROM account_month_totals"), 6000 * 6001 / 2);
    }
    // One more write after the log was cut back, to be found again when the folder is opened anew.
    // It shows that the log was left in a state that can still be written to.
    app.ok("create_contact", {{"input", {{"organization_id", org}, {"name", "Ani"}, {"contact_type", "customer"}}}});
  }
  TestApp reopened(TestApp::ExistingFolder{dir});
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM journal_lines"), 12000);
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM contacts"), 1);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(crashed);
}

// Seven records go in and each is counted once. Skipped are the unknown kind, "Account" with its
// capital, and the actions "Create" and "", as kinds and actions are matched exactly. Applied are
// the create and the delete of c-9 and the delete of c-8, which is not in the book: deleting what
// is not there counts as done, and the null data of that record does no harm.
TEST(ApplyRemoteChanges, CountsEveryRecordOnceAndSkipsWhatItDoesNotHandle) {
  Ledger l;
  const Json contact = {{"organization_id", l.org}, {"name", "Ani"}, {"contact_type", "customer"}};
  auto result = apply(l, Json::array({
                             record("bank_account", "x", "create", Json::object()),
                             record("Account", "x", "delete", Json::object()),
                             record("contact", "c-9", "Create", contact),
                             record("contact", "c-9", "", contact),
                             record("contact", "c-9", "create", contact),
                             record("contact", "c-9", "delete", Json::object()),
                             record("contact", "c-8", "delete", nullptr),
                         }));
  EXPECT_EQ(command::to_json_text(result), R"({"applied":3,"skipped":4,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
  // No contact is left because c-9 was created and then deleted, in the order in which the two
  // records stood in the list.
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM contacts"), 0);

  EXPECT_EQ(command::to_json_text(apply(l, Json::array())), R"({"applied":0,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
}

TEST(ApplyRemoteChanges, ARefusedRecordChangesNothingOfItself) {
  Ledger l;
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  add_documents(l);
  // The state of each exported row as text, by id, so that a single changed stamp or amount makes
  // two snapshots differ.
  auto snapshot = [&] {
    std::map<std::string, std::string> out;
    for (const auto& r : l.app.ok("export_all_for_sync", {{"organizationId", l.org}}))
      out[r["entity_id"].get<std::string>()] = command::to_json_text(r["data"]);
    return out;
  };
  const auto before = snapshot();
  auto payload = l.payload(entry).json()["data"];

  // The code is removed together with the id, so that nothing is left on the line by which an
  // account could be found. The changed description must not be stored either, and the refusal
  // still names the entry by the description it has in the book.
  Json unknown_account = payload;
  unknown_account["description"] = "Diubah";
  unknown_account["lines"][1]["account_id"] = "no-such-account";
  unknown_account["lines"][1].erase("account_code");
  // The second line now has a debit of 5 beside its credit of 150,000. The debits are 149,995 + 5
  // = 150,000, equal to the credits, so the check of the balance passes and the rule of one side
  // for each line has to refuse it.
  Json both_sides = payload;  // still balanced, so that its line's two sides refuse it
  both_sides["lines"][0]["debit_amount"] = 149995;
  both_sides["lines"][1]["debit_amount"] = 5;
  Json taken_line = payload;
  taken_line["lines"][0]["id"] = "taken";
  // Another entry that already owns a line with the id 'taken'. It is written after the first
  // snapshot was made, which is why it is taken out of the second one before the two are compared.
  l.sql("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, is_posted, created_at, "
        "updated_at) VALUES ('other', '" + l.org + "', 9, '2025-03-04', 'Lain', 1, 't', 't');"
        "INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
        "('taken', 'other', '" + l.account["1-1000"] + "', 0, 0)");

  auto result = apply(l, Json::array({
                             record("journal_entry", entry, "update", unknown_account),
                             record("journal_entry", entry, "update", both_sides),
                             record("journal_entry", entry, "update", taken_line),
                             record("contact", "c-2", "update", {{"name", "Ani"}, {"contact_type", "customer"}}),
                             record("invoice", "i-2", "update", {{"payment_amount", 10}, {"payment_date", "x"}}),
                             record("contact", "c-1", "delete", Json::object()),
                         }));
  // Each refusal names the record as the user sees it, in their words; the
  // delete of a contact that documents still name leaves it in place.
  const std::string label = "journal_entry/" + entry + ": Jurnal #1 (Beli ATK): ";
  // The refusals come in the order in which kinds are applied, contacts before entries before
  // invoices, and not in the order of the list above. Within one kind the order of the list holds.
  // The invoice has no date at all, so the text after its last colon is empty.
  EXPECT_EQ(result["errors"], Json::array({"contact/c-2: Kontak Ani: organisasinya tidak ada di buku ini",
                                           label + "akun salah satu barisnya belum ada di buku ini",
                                           label + "baris jurnal tidak boleh berisi debit dan kredit sekaligus",
                                           label + "salah satu barisnya sudah tercatat pada jurnal lain",
                                           "invoice/i-2: Faktur tanpa nomor: tanggal tidak valid: "}));
  // The one applied record is the delete of the contact: it counts as applied although the contact
  // stays, since an invoice and a bill still name it.
  EXPECT_EQ(result["applied"], 1);
  auto after = snapshot();
  after.erase("other");
  EXPECT_EQ(after, before);
  EXPECT_EQ(l.app.texts("SELECT journal_entry_id FROM journal_lines WHERE id = 'taken'"),
            std::vector<std::string>{"other"});
}

TEST(ApplyRemoteChanges, AnEntryClaimsTheNumberThisBooksOwnHeldAndALineIdGivenTwiceKeepsTheLater) {
  Ledger l;
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  auto payload = l.payload(entry).json()["data"];

  // Another entry under the number this book's own entry holds, its record
  // not yet back from the cloud, claims it: the own entry moves aside, and
  // its record, after, claims the next.
  Json same_number = payload;
  same_number["id"] = "e-2";
  same_number["lines"][0]["id"] = "n-1";
  same_number["lines"][1]["id"] = "n-2";
  // The later of two lines under one id is the one kept (and the one that balances).
  Json twice = payload;
  Json earlier = payload["lines"][1];
  earlier["credit_amount"] = 100;
  twice["lines"] = Json::array({payload["lines"][0], earlier, payload["lines"][1]});
  // e-2 asks for number 1, which the book's own entry holds, and gets it; the own entry goes to 2.
  // Its own record, next in the list and still saying 1, then settles on 2 and does not take 1
  // back.
  auto result = apply(l, Json::array({record("journal_entry", "e-2", "create", same_number),
                                      record("journal_entry", entry, "update", twice)}),
                      l.org);
  EXPECT_EQ(result["applied"], 2);
  EXPECT_EQ(result["errors"], Json::array());
  EXPECT_EQ(l.app.texts("SELECT id || ' ' || entry_number FROM journal_entries ORDER BY entry_number"),
            (std::vector<std::string>{"e-2 1", entry + " 2"}));
  EXPECT_EQ(l.app.texts("SELECT id || '|' || credit_amount FROM journal_lines WHERE journal_entry_id = '" + entry +
                        "' ORDER BY rowid"),
            (std::vector<std::string>{payload["lines"][0]["id"].get<std::string>() + "|0.0",
                                      payload["lines"][1]["id"].get<std::string>() + "|150000.0"}));
  // A later record of either id keeps its claim, whatever it carries.
  Json carrying_another = same_number;
  carrying_another["entry_number"] = 5;
  EXPECT_EQ(apply(l, Json::array({record("journal_entry", "e-2", "create", carrying_another)}), l.org)["applied"], 1);
  EXPECT_EQ(apply(l, Json::array({record("journal_entry", entry, "update", twice)}), l.org)["applied"], 1);
  EXPECT_EQ(l.app.texts("SELECT id || ' ' || entry_number FROM journal_entries ORDER BY entry_number"),
            (std::vector<std::string>{"e-2 1", entry + " 2"}));
}

// A new entry whose second line's id another entry owns is refused after its
// row and first line were written: both are taken out again, with what the
// derived tables counted for them, and the next record still goes in.
TEST(ApplyRemoteChanges, ANewEntryRefusedPartWayLeavesNothingOfItself) {
  Ledger l;
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  auto payload = l.payload(entry).json()["data"];
  // Reads three derived tables as plain texts, each row marked by a letter for its table, so that
  // one comparison covers them all. Sorting makes the result independent of the order in which the
  // rows were written.
  const auto derived = [&] {
    return l.app.texts(
        "SELECT 'm ' || account_id || month || debit_total || credit_total FROM account_month_totals "
        "UNION ALL SELECT 'd ' || organization_id || date || entries FROM entry_day_counts "
        "UNION ALL SELECT 'c ' || account_id || date || outflow || counterpart_id || description || amount || lines || "
        "first_row FROM cash_flow_sums "
        "ORDER BY 1");
  };
  const auto before = derived();
  Json fresh = payload;
  fresh["id"] = "e-9";
  fresh["entry_number"] = 9;
  fresh["lines"][0]["id"] = "e-9-d";  // stays the entry's own id: the second line keeps the stored one's
  // A sound entry right after the refused one. It shows that taking the failed entry out again
  // does not end the pull or undo what follows.
  Json after_it = payload;
  after_it["id"] = "e-10";
  after_it["entry_number"] = 10;
  after_it["lines"][0]["id"] = "e-10-d";
  after_it["lines"][1]["id"] = "e-10-c";
  auto result = apply(l, Json::array({record("journal_entry", "e-9", "create", fresh),
                                      record("journal_entry", "e-10", "create", after_it)}),
                      l.org);
  EXPECT_EQ(
      result["errors"],
      Json::array({"journal_entry/e-9: Jurnal #9 (Beli ATK): salah satu barisnya sudah tercatat pada jurnal lain"}));
  EXPECT_EQ(result["applied"], 1);
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = 'e-9'"), 0);
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'e-9'"), 0);
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'e-10'"), 2);
  // Removes the sound entry again, lines first, so that the derived tables should be back where
  // they started. What remains different after this could only stem from the refused entry.
  l.sql("DELETE FROM journal_lines WHERE journal_entry_id = 'e-10'; DELETE FROM journal_entries WHERE id = 'e-10'");
  EXPECT_EQ(derived(), before);
}

TEST(ApplyRemoteChanges, AnUpdateKeepsTheColumnsItDoesNotCarry) {
  Ledger l;
  add_documents(l);
  auto records = l.app.ok("export_all_for_sync", {{"organizationId", l.org}});
  Json changes = Json::array();
  // Each record here is a whole exported row with two members overwritten, so price and category
  // travel along with it. Both members are set on the product and on the bill alike, though name
  // means nothing to a bill and total_amount nothing to a product; a member that a kind does not
  // use does not stop the record.
  for (auto r : records) {
    if (r["entity_type"] == "product" || r["entity_type"] == "bill") {
      r["data"]["name"] = "Kopi Susu";
      r["data"]["total_amount"] = 9500;
      changes.push_back(r);
    }
  }
  EXPECT_EQ(apply(l, changes, l.org)["applied"], 2);
  // The name has changed, while the selling price of 2,500 and the category are as they were
  // written at the start.
  EXPECT_EQ(l.app.texts("SELECT name || '|' || selling_price || '|' || category FROM products"),
            std::vector<std::string>{"Kopi Susu|2500.0|Minuman"});
  EXPECT_EQ(l.app.texts("SELECT total_amount || '|' || category FROM bills"),
            std::vector<std::string>{"9500.0|inventory"});
}

TEST(ApplyRemoteChanges, RecordsOfAnotherOrganisationAreRefused) {
  Ledger l;
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  add_documents(l);
  const std::string other = l.app.create_org("Usaha Lain");
  std::string other_cash;
  for (const auto& a : l.app.ok("list_accounts", {{"organizationId", other}}))
    if (a["code"] == "1-1000") other_cash = a["id"].get<std::string>();

  auto payload = l.payload(entry).json()["data"];
  // The entry belongs to the right organisation but one of its lines names the other one's cash
  // account. The account exists in this book, so a check that it merely exists would let the line
  // through and mix two sets of books.
  Json foreign_line = payload;
  foreign_line["lines"][1]["account_id"] = other_cash;
  Json moved_contact = {{"organization_id", other}, {"name", "Ani"}, {"contact_type", "customer"}};
  // The invoice is taken from the end of the export, which holds because invoices are the last
  // kind it lists. A kind added after them would make this line pick up something else.
  Json invoice = l.app.ok("export_all_for_sync", {{"organizationId", l.org}}).back()["data"];
  Json foreign_invoice = invoice;
  foreign_invoice["id"] = "i-2";
  foreign_invoice["invoice_number"] = "INV-0002";

  auto result = apply(l, Json::array({
                             record("journal_entry", entry, "update", foreign_line),
                             record("contact", "c-1", "update", moved_contact),
                             record("account", other_cash, "delete", Json::object()),
                         }),
                      l.org);
  // A second pull, made for the other organisation, with an invoice that still names the first.
  // The refusal depends on the organisation being pulled for, so the same record could have been a
  // good one in the pull above.
  auto from_other = apply(l, Json::array({record("invoice", "i-2", "create", foreign_invoice)}), other);
  const std::string refused = "datanya milik organisasi lain";
  // The names in the refusals come from the stored rows, not from the records: the contact is
  // called Pelanggan although the record says Ani, and the account is found by its id although the
  // delete carries no data.
  EXPECT_EQ(result["errors"], Json::array({"account/" + other_cash + ": Akun 1-1000 Kas: " + refused,
                                           "contact/c-1: Kontak Pelanggan: " + refused,
                                           "journal_entry/" + entry + ": Jurnal #1 (Beli ATK): " + refused}));
  EXPECT_EQ(from_other["errors"], Json::array({"invoice/i-2: Faktur INV-0002: " + refused}));
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM invoices"), 1);
  EXPECT_EQ(l.app.texts("SELECT organization_id FROM contacts"), std::vector<std::string>{l.org});
}

// The page hands a pull's reply on as the cloud wrote it, members of its own
// included, and names the organisation beside it; that one holds over any
// the reply carries.
TEST(ApplyRemoteChanges, APullsReplyAppliesToTheOrganisationNamedBesideIt) {
  Ledger l;
  const std::string other = l.app.create_org("Usaha Lain");
  auto contact = [](const std::string& org, const std::string& name) {
    return Json{{"organization_id", org}, {"name", name}, {"contact_type", "customer"}};
  };
  // The reply names the other organisation and so does the second contact. If the reply's own word
  // counted, Budi would go in and Ani would be refused; the expected result is the opposite.
  const Json reply = {{"entities", Json::array({record("contact", "c-1", "create", contact(l.org, "Ani")),
                                                record("contact", "c-2", "create", contact(other, "Budi"))})},
                      {"server_time", "2025-03-05T08:00:00Z"},
                      {"organization_id", other}};
  // The organisation stands beside the input as an argument of its own. The refused record is
  // counted as waiting too, and the reason given is its refusal without the record's kind and id.
  auto result = l.app.ok("apply_remote_changes", {{"organizationId", l.org}, {"input", reply}});
  EXPECT_EQ(command::to_json_text(result),
            R"({"applied":1,"skipped":0,"errors":["contact/c-2: Kontak Budi: datanya milik organisasi lain"],)"
            R"("resumed":0,"waiting":1,"waiting_reason":"Kontak Budi: datanya milik organisasi lain"})");
  EXPECT_EQ(l.app.texts("SELECT name || '|' || organization_id FROM contacts"), std::vector<std::string>{"Ani|" + l.org});
}

// A pulled entry of two lines: `amount` from the debit account to the credit one.
Json pulled_entry(Ledger& l, const std::string& id, int64_t number, const std::string& date, const char* debit,
                  const char* credit, double amount) {
  // The line ids are made from the entry's id, "-d" for the debit and "-c" for the credit, so
  // entries with different ids do not compete for a line. Both sides carry the same amount, so an
  // entry built here balances whatever the amount is, and a test that wants it refused for its
  // balance has to change a line.
  Json lines = Json::array({{{"id", id + "-d"}, {"account_id", l.account.at(debit)}, {"debit_amount", amount},
                             {"credit_amount", 0}, {"description", nullptr}},
                            {{"id", id + "-c"}, {"account_id", l.account.at(credit)}, {"debit_amount", 0},
                             {"credit_amount", amount}, {"description", nullptr}}});
  return {{"id", id},          {"organization_id", l.org}, {"entry_number", number}, {"date", date},
          {"description", "Tarik"}, {"is_posted", 1},        {"source_id", nullptr},   {"source_type", nullptr},
          {"lines", lines}};
}

// Takes the data by value, so the caller's original is left as it was and calls can be nested to
// change several members. It replaces a member or adds it, but cannot take one away; the tests
// erase for that.
Json with(Json data, const std::string& key, Json value) {
  data[key] = std::move(value);
  return data;
}

// The book's indexes as they are declared.
std::vector<std::string> indexes(Ledger& l) {
  // Indexes without a statement of their own are passed over: those are the ones SQLite makes by
  // itself for keys and unique columns. The declarations are compared and not just the names, so
  // an index built again in another form would be noticed.
  return l.app.texts("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                     "ORDER BY name");
}

// Every synchronised row of the organisation, by id.
std::map<std::string, std::string> snapshot(Ledger& l) {
  // The rows as the export gives them, by id and without the outer stamp, which changes with the
  // clock. A row the export leaves out, because it cannot be read or is of a kind that does not
  // travel, is not seen by this comparison.
  std::map<std::string, std::string> out;
  for (const auto& r : l.app.ok("export_all_for_sync", {{"organizationId", l.org}}))
    out[r["entity_id"].get<std::string>()] = command::to_json_text(r["data"]);
  return out;
}

// A record that leaves out its organisation belongs to the organisation
// being pulled, and over a stored row, what it leaves out keeps its stored
// value: an older installation's contact edit or payment goes in without
// taking anything away. A record that names another organisation is still
// refused as such.
TEST(ApplyRemoteChanges, WhatARecordLeavesOutBelongsToThePullOrStaysAsStored) {
  Ledger l;
  add_documents(l);
  // The two values the update of this contact does not mention. They are set before the snapshot
  // is made, so that losing either would show in the comparison.
  l.sql("UPDATE contacts SET email = 'ani@contoh.id', phone = '0812' WHERE id = 'c-1'");
  const auto stored = snapshot(l);
  const Json contact = {{"name", "Ani"}, {"contact_type", "customer"}};
  Json entry = pulled_entry(l, "e-1", 1, "2025-03-04", "5-1003", "1-1000", 2500);
  entry.erase("organization_id");
  // Six records, five of them good. An organisation left out and one given as null are treated
  // alike, as c-2 and c-3 show; the contact that names another one is refused. The invoice record
  // has nothing but an amount and a day of payment, none of which is a column of the document.
  auto result = apply(l,
                      Json::array({
                          record("contact", "c-1", "update", {{"name", "Ani Wijaya"}, {"contact_type", "both"}}),
                          record("invoice", "i-1", "update", {{"payment_amount", 7000}, {"payment_date", "2025-03-20"}}),
                          record("contact", "c-2", "create", contact),
                          record("contact", "c-3", "create", with(contact, "organization_id", nullptr)),
                          record("journal_entry", "e-1", "create", entry),
                          record("contact", "c-4", "create", with(contact, "organization_id", "org-lain")),
                      }),
                      l.org);
  EXPECT_EQ(command::to_json_text(result),
            R"({"applied":5,"skipped":0,"errors":["contact/c-4: Kontak Ani: datanya milik organisasi lain"],)"
            R"("resumed":0,"waiting":1,"waiting_reason":"Kontak Ani: datanya milik organisasi lain"})");
  // Time stamps left out take the time of applying, as for any record.
  auto after = snapshot(l);
  // Builds the row expected after an update: the stored one, with the given changes, and with both
  // stamps set to the time of applying, since the records carry neither.
  auto restamped = [](const std::string& row, Json changes) {
    Json data = Json::parse(row);
    data.update(changes);
    data["created_at"] = data["updated_at"] = "2025-03-05T08:00:00+00:00";
    return data;
  };
  EXPECT_EQ(Json::parse(after.at("c-1")),
            restamped(stored.at("c-1"), {{"name", "Ani Wijaya"}, {"contact_type", "both"}}))
      << "the email and phone stay";
  // The invoice is expected to be as stored apart from its stamps: its total, its status and its
  // empty list of payments stay, because a payment travels in the document's list of payments.
  EXPECT_EQ(Json::parse(after.at("i-1")), restamped(stored.at("i-1"), Json::object()));
  EXPECT_EQ(l.app.texts("SELECT id || ' ' || organization_id FROM contacts WHERE id IN ('c-2', 'c-3') UNION ALL "
                        "SELECT id || ' ' || organization_id FROM journal_entries WHERE id = 'e-1' ORDER BY 1"),
            (std::vector<std::string>{"c-2 " + l.org, "c-3 " + l.org, "e-1 " + l.org}));

  // Given no organisation to pull for, a record without one names none.
  auto unbound = apply(l, Json::array({record("contact", "c-5", "create", contact)}));
  EXPECT_EQ(unbound["errors"], Json::array({"contact/c-5: Kontak Ani: organisasinya tidak ada di buku ini"}));
}

TEST(GetDocumentSyncPayload, CarriesTheRowAndItsPaymentsOldestFirst) {
  testing::TradeBooks b;
  const std::string customer = b.contact("Bu Sari");
  const std::string invoice = b.invoice(customer, Json::array({testing::TradeBooks::line("Servis", 1, 12000)})).json()["id"].get<std::string>();
  // The later day is recorded first and the earlier one second, so that the order of recording and
  // the order of dates differ and the sorting can be seen.
  ASSERT_TRUE(b.pay_invoice(invoice, 5000, "2025-03-20").ok);
  ASSERT_TRUE(b.pay_invoice(invoice, 7000, "2025-03-12").ok);
  const Json record = b.app.ok("get_invoice_sync_payload", {{"invoiceId", invoice}});
  EXPECT_EQ(record["entity_type"], "invoice");
  EXPECT_EQ(record["entity_id"], invoice);
  EXPECT_EQ(record["action"], "create");
  std::vector<std::string> keys;
  for (const auto& [key, value] : record["data"].items()) keys.push_back(key);
  // The keys are in byte order, as in an entry's payload, and the payments sit inside the
  // document. A payment has the id of its entry but not the entry itself, which has to travel as a
  // record of its own.
  EXPECT_EQ(keys, (std::vector<std::string>{"contact_id", "created_at", "date", "due_date", "id", "invoice_number",
                                            "journal_entry_id", "notes", "organization_id", "payments", "status",
                                            "total_amount", "updated_at"}));
  EXPECT_EQ(record["data"]["status"], "paid");
  std::vector<std::string> payments;
  for (const auto& p : record["data"]["payments"]) {
    std::vector<std::string> payment_keys;
    for (const auto& [key, value] : p.items()) payment_keys.push_back(key);
    EXPECT_EQ(payment_keys, (std::vector<std::string>{"amount", "created_at", "date", "id", "journal_entry_id"}));
    payments.push_back(p["date"].get<std::string>() + " " + command::to_json_text(p["amount"]) + " " +
                       b.app.texts("SELECT description FROM journal_entries WHERE id = '" +
                                   p["journal_entry_id"].get<std::string>() + "'")
                           .at(0));
  }
  // Sorted by day, yet described by the order of recording: the 5,000 was paid first and is a part
  // payment, and the 7,000 settles the remaining 12,000 - 5,000, though it bears the earlier date.
  EXPECT_EQ(payments, (std::vector<std::string>{"2025-03-12 7000.0 Pelunasan INV-0001",
                                                "2025-03-20 5000.0 Terima sebagian INV-0001 (Rp 5000)"}));

  const std::string supplier = b.contact("CV Pemasok", "supplier");
  const std::string bill = b.bill(supplier, Json::array({testing::TradeBooks::line("Kertas", 2, 3000)}), "expense").json()["id"].get<std::string>();
  const Json bill_record = b.app.ok("get_bill_sync_payload", {{"billId", bill}});
  // The first key is enough to show that a bill goes out with its own columns. A document without
  // payments has an empty list, and an unknown id replies null just as it does for an entry.
  EXPECT_EQ(bill_record["data"].begin().key(), "bill_number");
  EXPECT_EQ(bill_record["data"]["payments"], Json::array());
  EXPECT_EQ(bill_record["data"]["status"], "unpaid");
  EXPECT_TRUE(b.app.ok("get_invoice_sync_payload", {{"invoiceId", "no-such-invoice"}}).is_null());
}

// A payment reaches the other installation as its entry and its document:
// there it shows with its amount and date, the cash is in the books once,
// the status follows the payments, and a record made before the payment
// (the document's own create, coming back from the cloud) takes nothing
// back, here or there. Applied twice, nothing doubles.
TEST(ApplyRemoteChanges, APaymentReachesAPeerOnceWithItsDocument) {
  // Invoices and bills follow the same rules under different names, so the whole course is run for
  // each, and the names of commands and arguments are put together from the kind.
  for (const std::string kind : {"invoice", "bill"}) {
    SCOPED_TRACE(kind);
    TwoInstallations two;
    const bool bill = kind == "bill";
    const std::string contact = two.here.contact("Bu Sari", bill ? "supplier" : "customer");
    const Json lines = Json::array({testing::TradeBooks::line("Servis", 1, 12000)});
    const std::string id = (bill ? two.here.bill(contact, lines, "expense") : two.here.invoice(contact, lines)).json()["id"].get<std::string>();
    // Taken before any payment is made and kept, since the document's record in it serves below as
    // the old one that comes back late.
    const Json created = two.everything();
    ASSERT_EQ(two.pull(created)["errors"], Json::array());
    auto pay = [&](double amount, const std::string& date) {
      auto paid = bill ? two.here.pay_bill(id, amount, date) : two.here.pay_invoice(id, amount, date);
      ASSERT_TRUE(paid.ok) << paid.text;
    };
    auto detail = [&](TestApp& app) { return app.ok("get_" + kind + "_detail", {{kind + "Id", id}}); };
    auto list = [&](TestApp& app) { return app.ok(bill ? "list_bills" : "list_invoices", {{"organizationId", two.here.org}}); };

    pay(5000, "2025-03-20");
    const Json first_payment = two.payment_records(kind, id, 5000, "2025-03-20");
    // Two records are applied, the entry that moves the cash and the document that lists the
    // payment. 5,000 of 12,000 leaves the document in part paid on the other side too.
    EXPECT_EQ(command::to_json_text(two.pull(first_payment)), R"({"applied":2,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
    EXPECT_EQ(detail(two.there), detail(two.here.app));
    EXPECT_EQ(detail(two.there)["payments"].size(), 1u);
    EXPECT_EQ(detail(two.there)[kind]["status"], "partial");

    // The document's create record, made before the payment, here and there.
    Json stale = Json::array();
    for (const auto& r : created) if (r["entity_type"] == kind) stale.push_back(r);
    EXPECT_EQ(two.pull(stale)["applied"], 1);
    EXPECT_EQ(two.pull(stale, true)["applied"], 1);
    // The repeated pull counts two as applied again, because applying a record that is already
    // there is no error. That nothing doubled is shown by the comparison of the details that
    // follows, where the payment still appears once.
    EXPECT_EQ(two.pull(first_payment)["applied"], 2);
    EXPECT_EQ(detail(two.there), detail(two.here.app));
    EXPECT_EQ(detail(two.there)[kind]["status"], "partial");
    EXPECT_EQ(list(two.there), list(two.here.app));

    pay(7000, "2025-03-25");
    // The second payment brings the sum to 5,000 + 7,000 = 12,000, the total of the document. The
    // old record is then applied once more: it says nothing of payments made later, and the status
    // must not fall back from paid.
    EXPECT_EQ(two.pull(two.payment_records(kind, id, 7000, "2025-03-25"))["applied"], 2);
    EXPECT_EQ(two.pull(stale)["applied"], 1);
    const Json settled = detail(two.there);
    EXPECT_EQ(settled, detail(two.here.app));
    EXPECT_EQ(settled[kind]["status"], "paid");
    EXPECT_EQ(settled["total_paid"], 12000);
    EXPECT_EQ(settled["remaining"], 0);
    // The details could agree while the cash was booked twice, so the trial balances of both books
    // are compared as well.
    EXPECT_EQ(two.trial_balance(two.there), two.trial_balance(two.here.app));
    // The other installation has to act on what it received: it refuses a further payment by
    // itself, without having recorded either of the two payments on its own.
    auto again = two.there.call(bill ? "record_bill_payment" : "record_invoice_payment",
                                {{"input", {{kind + "_id", id}, {"amount", 1000}, {"date", "2025-03-26"},
                                            {"organization_id", two.here.org}}}});
    EXPECT_EQ(again.text, bill ? "Tagihan sudah lunas, tidak bisa dibayar ulang."
                               : "Faktur sudah lunas, tidak bisa dibayar ulang.");
  }
}

// A document's payments go in whole with it or not at all: a payment that
// names an entry not stored, another document's payment, or a value its
// reader refuses (none, finer than a sen, ten trillion) refuses the record,
// and so does a total worth less than a sen; nothing of it is stored.
TEST(ApplyRemoteChanges, ADocumentIsRefusedWithAPaymentThatCannotBeStored) {
  TwoInstallations two;
  const std::string contact = two.here.contact("Bu Sari");
  const Json lines = Json::array({testing::TradeBooks::line("Servis", 1, 12000)});
  const std::string id = two.here.invoice(contact, lines).json()["id"].get<std::string>();
  const std::string other = two.here.invoice(contact, lines).json()["id"].get<std::string>();
  ASSERT_TRUE(two.here.pay_invoice(id, 5000).ok);
  ASSERT_TRUE(two.here.pay_invoice(other, 5000).ok);
  ASSERT_EQ(two.pull(two.everything())["errors"], Json::array());
  // The first record is the payment's entry, the second the document that lists the payment; the
  // cases below change only the second.
  const Json records = two.payment_records("invoice", id, 5000, "2025-03-20");
  const Json elsewhere = two.payment_records("invoice", other, 5000, "2025-03-20");
  // Stores the entries of both payments and the other invoice with its payment, but not yet the
  // document under test. From here on the unchanged document would be accepted, so that each
  // refusal is due to the one value a case changes.
  ASSERT_EQ(two.pull(Json::array({records[0], elsewhere[0], elsewhere[1]}))["errors"], Json::array());
  // The stamp of the last change is part of the comparison, so even a write that put the same
  // status back would be seen. The links between payments and invoices are listed too, since a
  // payment could otherwise move to another document unnoticed.
  auto stored = [&] {
    return two.there.texts("SELECT id || ' ' || status || ' ' || updated_at FROM invoices UNION ALL SELECT id || ' ' "
                           "|| invoice_id FROM invoice_payments ORDER BY 1");
  };
  const auto before = stored();

  const Json document = records[1];
  // Changes one member of the document's first payment in a copy of the record and leaves the
  // original for the next case.
  auto with_payment = [&](const std::string& key, Json value) {
    Json changed = document;
    changed["data"]["payments"][0][key] = std::move(value);
    return changed;
  };
  const std::string other_payment = elsewhere[1]["data"]["payments"][0]["id"].get<std::string>();
  // The last three cases concern the document's total, the others its payment. A number given as
  // text is refused even if it reads as 5000, and the refusal quotes it with its quotation marks.
  // The upper bound is exclusive: ten trillion itself is already too much.
  const std::vector<std::pair<Json, std::string>> cases{
      {with_payment("journal_entry_id", "no-such-entry"), "jurnal pembayarannya belum ada di buku ini"},
      {with_payment("id", other_payment), "salah satu pembayarannya sudah tercatat pada dokumen lain"},
      {with_payment("amount", "5000"), "jumlah tidak valid: \"5000\""},
      {with_payment("amount", -5000), "jumlah tidak valid: -5000"},
      {with_payment("amount", 0), "jumlah pembayaran harus lebih dari 0"},
      {with_payment("amount", 0.004), "jumlah tidak valid: 0.004 (paling banyak dua angka di belakang koma)"},
      {with_payment("amount", 1e-9), "jumlah tidak valid: 0.000000001 (paling banyak dua angka di belakang koma)"},
      {with_payment("amount", 1e13), "jumlah tidak valid: 10000000000000 (harus di bawah 10.000.000.000.000)"},
      {with_payment("date", "2025-02-30"), "tanggal tidak valid: 2025-02-30"},
      {with(document, "data", with(document["data"], "total_amount", 0)), "faktur harus memiliki nilai"},
      {with(document, "data", with(document["data"], "total_amount", 0.004)),
       "jumlah tidak valid: 0.004 (paling banyak dua angka di belakang koma)"},
      {with(document, "data", with(document["data"], "total_amount", 12000.001)),
       "jumlah tidak valid: 12000.001 (paling banyak dua angka di belakang koma)"},
  };
  Json entities = Json::array();
  Json expected = Json::array();
  for (const auto& [record, refusal] : cases) {
    entities.push_back(record);
    expected.push_back("invoice/" + id + ": Faktur INV-0001: " + refusal);
  }
  // All cases go into one pull. Each is refused by itself, so the list of errors has one text for
  // each case in their order, and a case that was stored by mistake would also change the state
  // the comparison starts from.
  auto result = two.pull(entities);
  EXPECT_EQ(result["errors"], expected);
  EXPECT_EQ(result["applied"], 0);
  EXPECT_EQ(stored(), before);
}

// An entry is written only when the lines it keeps balance to the sen and
// carry some value, as a typed entry's must; a refused one changes nothing
// and the other records still go in.
TEST(ApplyRemoteChanges, AnEntryWhoseLinesDoNotBalanceOrCarryNoValueIsRefused) {
  Ledger l;
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  const Json payload = l.payload(entry).json()["data"];
  const std::string stored = command::to_json_text(payload);
  // Derives an entry with line ids of its own from the stored one. The number is 100 plus the
  // character code of the id's last character, so e-1 gets 149 and e-a gets 197; ids ending in
  // different characters do not share a number.
  auto changed = [&](const std::string& id, double debit, double credit) {
    Json data = payload;
    data["id"] = id;
    data["entry_number"] = 100 + static_cast<int>(id.back());
    data["lines"][0]["id"] = id + "-d";
    data["lines"][1]["id"] = id + "-c";
    data["lines"][0]["debit_amount"] = debit;
    data["lines"][1]["credit_amount"] = credit;
    return data;
  };
  // The two named lines balance at 150,000 each. The third, a credit of 7 without an id, is left
  // out before the sums are made; if it counted, the credits would be 150,007 and the entry would
  // be refused.
  Json without_id = changed("e-5", 150000, 150000);
  without_id["lines"].push_back({{"account_id", l.account["1-1000"]}, {"debit_amount", 0}, {"credit_amount", 7}});
  Json empty_lines = changed("e-4", 0, 0);
  empty_lines["lines"] = Json::array();
  // Leaving out the lines is not the same as sending an empty list. Without the member the entry's
  // lines are not touched and the entry goes in, while an empty list says that the entry has none
  // and is refused for having no value.
  Json no_lines = changed("e-6", 0, 0);
  no_lines.erase("lines");
  Json unbalanced_update = payload;
  unbalanced_update["description"] = "Diubah";
  unbalanced_update["lines"][0]["debit_amount"] = 150000.5;
  // Debit and credit of 500 balance, but neither line has an id, so both are left out and nothing
  // of value remains. The check has to be made on the lines that are kept, not on those that were
  // sent.
  Json only_unnamed = changed("e-7", 0, 0);
  for (auto& line : only_unnamed["lines"]) line.erase("id");
  only_unnamed["lines"][0]["debit_amount"] = 500;
  only_unnamed["lines"][1]["credit_amount"] = 500;
  const std::string unbalanced = "debit dan kredit tidak seimbang";
  const std::string no_value = "jurnal harus memiliki nilai";
  struct Case {
    const char* name;
    Json record;
    std::string refusal;  // none: applied
  };
  // Two rules are at work and their order shows in the texts. A single amount finer than a sen is
  // refused as an amount before the sums are compared, as with 150000.004 against 150000; a
  // difference of a whole sen passes the amounts and is refused for the balance.
  const std::vector<Case> cases{
      {"apart by a rupiah", record("journal_entry", "e-1", "create", changed("e-1", 150001, 150000)), unbalanced},
      {"apart by a sen", record("journal_entry", "e-a", "create", changed("e-a", 150000.01, 150000)), unbalanced},
      {"a computed entry a sen apart, as an earlier version allowed",
       record("journal_entry", "e-b", "create", with(changed("e-b", 150000, 150000.01), "source_type", "invoice")),
       unbalanced},
      {"a computed entry apart by less than a sen, as an earlier version wrote it",
       record("journal_entry", "e-2", "create", with(changed("e-2", 150000.004, 150000), "source_type", "invoice")),
       "jumlah tidak valid: 150000.004 (paling banyak dua angka di belakang koma)"},
      {"worth less than a sen", record("journal_entry", "e-9", "create",
                                       with(changed("e-9", 0.004, 0.004), "source_type", "invoice")),
       "jumlah tidak valid: 0.004 (paling banyak dua angka di belakang koma)"},
      {"a credit alone", record("journal_entry", "e-3", "create", changed("e-3", 0, 150000)), unbalanced},
      {"no lines at all", record("journal_entry", "e-4", "create", empty_lines), no_value},
      {"a line without an id does not count", record("journal_entry", "e-5", "create", without_id), ""},
      {"without lines, the stored ones stay", record("journal_entry", "e-6", "create", no_lines), ""},
      {"an update of a stored entry", record("journal_entry", entry, "update", unbalanced_update), unbalanced},
      {"only zeros", record("journal_entry", "e-8", "create", changed("e-8", 0, 0)), no_value},
      {"value only on lines left out", record("journal_entry", "e-7", "create", only_unnamed), no_value},
      {"zeros over a stored entry", record("journal_entry", entry, "update", with(payload, "lines", Json::array())),
       no_value},
  };
  Json entities = Json::array();
  for (const auto& c : cases) entities.push_back(c.record);
  entities.push_back(record("contact", "c-5", "create",
                            {{"organization_id", l.org}, {"name", "Ani"}, {"contact_type", "customer"}}));
  auto result = apply(l, entities, l.org);
  Json errors = Json::array();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.record["entity_id"].get<std::string>();
    if (c.refusal.empty()) {
      EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" + id + "'"), 1);
    } else {
      // The stored entry is in the book whether or not its update was refused, so counting rows
      // would say nothing about it. Its content is compared after the loop.
      if (id != entry) {
        EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" + id + "'"), 0);
      }
      // A stored entry is named as stored.
      const std::string label =
          id == entry ? "Jurnal #1 (Beli ATK)"
                      : "Jurnal #" + std::to_string(c.record["data"]["entry_number"].get<int64_t>()) + " (Beli ATK)";
      errors.push_back("journal_entry/" + id + ": " + label + ": " + c.refusal);
    }
  }
  EXPECT_EQ(result["errors"], errors);
  // Applied are e-5, e-6 and the contact, which comes last in the list yet is not held up by the
  // refusals.
  EXPECT_EQ(result["applied"], 3);
  EXPECT_EQ(command::to_json_text(l.payload(entry).json()["data"]), stored);
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM contacts"), 1);
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'e-5'"), 2);
}

// Every line a pulled entry carries is whole sen as a typed one must be,
// whatever its source type, or none: a manual entry's, an expense's, a
// payment's as much as a document's. A refused entry is not stored and the
// others go in. A sum that an earlier version stored with binary
// arithmetic's rest is taken as the sen it stands for.
TEST(ApplyRemoteChanges, AnEntryOfAnySourceFinerThanASenIsRefused) {
  Ledger l;
  // The number is 200 plus the digit at the end of the id, so e-7 becomes 207, which the expected
  // texts repeat. An empty source stands for none and is sent as null.
  auto entry = [&](const std::string& id, const char* source, double amount) {
    const int64_t number = 200 + static_cast<int64_t>(id.back() - '0');
    return record("journal_entry", id, "create",
                  with(pulled_entry(l, id, number, "2025-03-04", "5-1003", "1-1000", amount), "source_type",
                       *source ? Json(source) : Json(nullptr)));
  };
  struct Case {
    const char* name;
    Json record;
    std::string refusal;  // none: applied
  };
  const std::string finer = "jumlah tidak valid: 150000.004 (paling banyak dua angka di belakang koma)";
  // 0.01 is the smallest amount that passes. 150000.004 is refused for each source type given, in
  // the same words. 0.1 + 0.2 is a little more than 0.3 in binary, and this tiny rest is not taken
  // for a finer amount.
  const std::vector<Case> cases{
      {"an expense of a sen", entry("e-1", "expense", 0.01), ""},
      {"an expense finer than a sen", entry("e-2", "expense", 150000.004), "Jurnal #202 (Tarik): " + finer},
      {"a payment finer than a sen", entry("e-3", "payment", 150000.004), "Jurnal #203 (Tarik): " + finer},
      {"a recurring expense finer than a sen", entry("e-7", "scheduled", 150000.004), "Jurnal #207 (Tarik): " + finer},
      {"a manual entry finer than a sen", entry("e-4", "manual", 150000.004), "Jurnal #204 (Tarik): " + finer},
      {"a document's entry finer than a sen", entry("e-8", "invoice", 150000.004), "Jurnal #208 (Tarik): " + finer},
      {"a depreciation finer than a sen", entry("e-9", "depreciation", 150000.004), "Jurnal #209 (Tarik): " + finer},
      {"an entry with no source type", entry("e-0", "", 0.005),
       "Jurnal #200 (Tarik): jumlah tidak valid: 0.005 (paling banyak dua angka di belakang koma)"},
      // What an earlier version stored of a sum: the sen it stands for.
      {"an expense with arithmetic's rest", entry("e-5", "expense", 0.1 + 0.2), ""},
      {"an expense of ten trillion", entry("e-6", "expense", 1e13),
       "Jurnal #206 (Tarik): jumlah tidak valid: 10000000000000 (harus di bawah 10.000.000.000.000)"},
  };
  Json entities = Json::array();
  Json errors = Json::array();
  for (const auto& c : cases) {
    entities.push_back(c.record);
    if (!c.refusal.empty()) errors.push_back("journal_entry/" + c.record["entity_id"].get<std::string>() + ": " + c.refusal);
  }
  const auto result = apply(l, entities, l.org);
  EXPECT_EQ(result["errors"], errors);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" +
                          c.record["entity_id"].get<std::string>() + "'"),
              c.refusal.empty() ? 1 : 0);
  }
  // Exact equality with 0.3 shows that the rest is gone from what is stored: the sum as computed,
  // 0.30000000000000004, would not be equal to it. Two lines match, the debit and the credit.
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'e-5' AND "
                        "(debit_amount = 0.3 OR credit_amount = 0.3)"),
            2);
}

// A pulled value passes the reader the commands use for its kind, and a code
// or number that another row holds refuses the record instead of removing
// that row: each refused in the reader's (or the table's) own words, nothing
// of it stored and nothing else removed, while the good records of the same
// pull go in.
TEST(ApplyRemoteChanges, PulledValuesPassTheReadersOfTypedOnes) {
  Ledger l;
  const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
  add_documents(l);
  // An entry without lines, kept from earlier: no row refers to it.
  l.sql("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, is_posted, created_at, "
        "updated_at) VALUES ('bare', '" + l.org + "', 7, '2025-03-02', 'Tarik', 1, 't', 't')");
  const auto before = snapshot(l);

  const Json contact = {{"organization_id", l.org}, {"name", "Ani"}, {"contact_type", "customer"}};
  const Json product = {{"organization_id", l.org}, {"name", "Teh"}, {"unit", "pcs"}, {"average_cost", 1000},
                        {"quantity_on_hand", 5}};
  const Json account = {{"organization_id", l.org}, {"code", "1-2100"}, {"name", "Kas Kecil"},
                        {"account_type", "asset"}};
  Json invoice;
  for (const auto& r : l.app.ok("export_all_for_sync", {{"organizationId", l.org}}))
    if (r["entity_type"] == "invoice") invoice = r["data"];
  auto entry_of = [&](const std::string& id, int64_t number, double amount = 2500) {
    return pulled_entry(l, id, number, "2025-03-04", "5-1003", "1-1000", amount);
  };
  struct Case {
    const char* name;
    Json record;
    std::string refusal;  // after the record's label
  };
  // In the order the pull applies them: accounts, contacts, products, entries, invoices.
  const std::vector<Case> cases{
      {"an active flag other than 0 or 1", record("account", "a-3", "create", with(account, "is_active", 2)),
       "Akun 1-2100 Kas Kecil: nilai is_active tidak valid: 2"},
      {"a name of 5 MB", record("contact", "c-2", "create", with(contact, "name", std::string(5 << 20, 'a'))),
       "Kontak " + std::string(80, 'a') + "…: teks name terlalu panjang (paling banyak 1.000 karakter)"},
      {"a cost no sum can hold", record("product", "p-2", "create", with(product, "average_cost", 1e308)),
       "Produk Teh: jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {"a stock no sum can hold", record("product", "p-3", "create", with(product, "quantity_on_hand", 1e308)),
       "Produk Teh: kuantitas tidak valid: 1e+308"},
      {"balanced amounts no sum can hold", record("journal_entry", "e-1", "create", entry_of("e-1", 101, 1e308)),
       "Jurnal #101 (Tarik): jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {"a second such entry", record("journal_entry", "e-2", "create", entry_of("e-2", 102, 1e308)),
       "Jurnal #102 (Tarik): jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {"a month that does not exist",
       record("journal_entry", "e-3", "create", with(entry_of("e-3", 103), "date", "2025-13-45")),
       "Jurnal #103 (Tarik): tanggal tidak valid: 2025-13-45"},
      {"a date that is no date", record("journal_entry", "e-4", "create", with(entry_of("e-4", 104), "date", "abc")),
       "Jurnal #104 (Tarik): tanggal tidak valid: abc"},
      {"a posting flag other than 0 or 1",
       record("journal_entry", "e-5", "create", with(entry_of("e-5", 105), "is_posted", 7)),
       "Jurnal #105 (Tarik): nilai is_posted tidak valid: 7"},
      {"a negative entry number", record("journal_entry", "e-6", "create", entry_of("e-6", -5)),
       "Jurnal (Tarik): nomor jurnal tidak valid: -5"},
      {"a due date written another way",
       record("invoice", "i-3", "create", with(with(invoice, "invoice_number", "INV-0003"), "due_date", "31/03/2025")),
       "Faktur INV-0003: tanggal tidak valid: 31/03/2025"},
  };
  Json entities = Json::array();
  Json expected = Json::array();
  for (const auto& c : cases) {
    entities.push_back(c.record);
    expected.push_back(c.record["entity_type"].get<std::string>() + "/" + c.record["entity_id"].get<std::string>() +
                       ": " + c.refusal);
  }
  entities.push_back(record("contact", "c-9", "create", contact));
  entities.push_back(record("journal_entry", "e-9", "create", entry_of("e-9", 109)));
  // What goes in under the numbers the records claim: a new entry or invoice
  // under a number one of this book's own holds (their records not yet back
  // from the cloud) takes it, and the own one moves aside to the book's next;
  // the own entry's record, carrying a number claimed before, takes the next
  // claim, and the entry that held that moves aside again.
  entities.push_back(record("journal_entry", "e-7", "create", entry_of("e-7", 7)));
  entities.push_back(record("journal_entry", entry, "update", with(l.payload(entry).json()["data"], "entry_number", 7)));
  entities.push_back(record("invoice", "i-2", "create", with(with(invoice, "id", "i-2"), "total_amount", 500)));
  auto result = apply(l, entities, l.org);
  const Json errors = result["errors"];
  ASSERT_EQ(errors.size(), cases.size()) << result.dump().substr(0, 2000);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(errors[i], expected[i]);
  }
  // The five are the contact c-9, the entries e-9 and e-7, the update of the own entry and the
  // invoice i-2. Each refused record is counted as waiting.
  EXPECT_EQ(result["applied"], 5);
  EXPECT_EQ(result["waiting"], cases.size());

  auto after = snapshot(l);
  // Taking out the four new rows leaves those that were there before. The sum checks at the same
  // time that all four were present, since erasing a missing id counts 0.
  EXPECT_EQ(after.erase("c-9") + after.erase("e-9") + after.erase("e-7") + after.erase("i-2"), 4u);
  // But for the numbers of the rows moved aside, nothing else changed.
  auto numbers_aside = [&](std::map<std::string, std::string> rows) {
    for (const auto& [id, key] : {std::pair<std::string, const char*>{entry, "entry_number"},
                                  {"bare", "entry_number"},
                                  {"i-1", "invoice_number"}}) {
      Json data = command::parse_json(rows.at(id));
      data.erase(key);
      rows[id] = command::to_json_text(data);
    }
    return rows;
  };
  EXPECT_EQ(numbers_aside(after), numbers_aside(before));
  EXPECT_EQ(l.app.texts("SELECT id || ' ' || entry_number FROM journal_entries WHERE id IN ('e-7', 'e-9', '" + entry +
                        "', 'bare') ORDER BY entry_number"),
            (std::vector<std::string>{"e-7 7", "e-9 109", entry + " 110", "bare 111"}));
  EXPECT_EQ(l.app.texts("SELECT id || ' ' || invoice_number FROM invoices ORDER BY invoice_number"),
            (std::vector<std::string>{"i-2 INV-0001", "i-1 INV-0002"}));
  // The books still add up, and the account whose code was pulled again still answers.
  const Json trial = l.app.ok("generate_trial_balance",
                              {{"organizationId", l.org}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}});
  // 150,000 from the book's own entry and 2,500 each from e-9 and e-7 make 155,000. 'bare' has no
  // lines, and a refused amount of 1e308 would have swamped any such sum.
  EXPECT_EQ(trial["total_debit"], 155000);
  EXPECT_EQ(trial["total_credit"], 155000);
  EXPECT_TRUE(l.app.call("generate_general_ledger", {{"organizationId", l.org},
                                                     {"accountId", l.account.at("1-2000")},
                                                     {"startDate", "2025-01-01"},
                                                     {"endDate", "2025-12-31"}})
                  .ok);
}

// What a peer legitimately sends goes in, whatever its order: an entry of a
// month closed here since, a document paid before its payment's entry
// arrives, a stock that sales ran below zero.
TEST(ApplyRemoteChanges, APeersOwnRecordsStillApply) {
  Ledger l;
  add_documents(l);
  // January is closed before the entry of 20 January arrives. The entry has to go in with its date
  // as it is, since it was made on an installation that need not know of the closing here.
  l.app.ok("finalize_closing", {{"organizationId", l.org},
                                {"periodStart", "2025-01-01"},
                                {"periodEnd", "2025-01-31"},
                                {"periodType", "monthly"}});
  Json invoice;
  Json product;
  for (const auto& r : l.app.ok("export_all_for_sync", {{"organizationId", l.org}})) {
    if (r["entity_type"] == "invoice") invoice = r["data"];
    if (r["entity_type"] == "product") product = r["data"];
  }
  // The invoice is marked as paid although no payment for it is in the book yet, and the status is
  // taken as it comes. The payment's entry follows in a later pull.
  auto first = apply(l,
                     Json::array({
                         record("journal_entry", "jan", "create",
                                pulled_entry(l, "jan", 501, "2025-01-20", "1-1000", "4-1000", 40000)),
                         record("invoice", "i-1", "update", with(invoice, "status", "paid")),
                         record("product", "p-1", "update", with(product, "quantity_on_hand", -3)),
                     }),
                     l.org);
  EXPECT_EQ(command::to_json_text(first), R"({"applied":3,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
  Json payment = pulled_entry(l, "pay", 502, "2025-03-10", "1-1000", "1-3000", 7000);
  payment["source_type"] = "invoice_payment";
  payment["source_id"] = "i-1";
  auto later = apply(l, Json::array({record("journal_entry", "pay", "create", payment)}), l.org);
  EXPECT_EQ(command::to_json_text(later), R"({"applied":1,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
  EXPECT_EQ(l.app.texts("SELECT id || ' ' || date FROM journal_entries WHERE entry_number > 500 ORDER BY id"),
            (std::vector<std::string>{"jan 2025-01-20", "pay 2025-03-10"}));
  EXPECT_EQ(l.app.texts("SELECT status FROM invoices"), std::vector<std::string>{"paid"});
  // A peer's stock below zero reads and the record goes in; the stock itself
  // is what this book's movements give, never a record's figure.
  EXPECT_EQ(l.app.texts("SELECT quantity_on_hand FROM products"), std::vector<std::string>{"4.0"});
}

// A first pull into a book without entries is loaded in bulk; its records
// pass the same readers and keys, and the derived figures hold only the
// entries that went in.
TEST(ApplyRemoteChanges, ABulkLoadRefusesTheSameWay) {
  Ledger l;
  Json records = Json::array();
  for (int i = 1; i <= 1200; ++i) {
    const std::string id = "pulled-" + std::to_string(i);
    records.push_back(record("journal_entry", id, "create", pulled_entry(l, id, i, "2025-03-01", "1-1000", "4-1000", i)));
  }
  // One entry each for three readers: the amount, the date and the flag. 30 February has the form
  // of a date and is refused because there is no such day.
  const std::vector<std::pair<Json, std::string>> bad{
      {pulled_entry(l, "huge", 2001, "2025-03-01", "1-1000", "4-1000", 1e308),
       "Jurnal #2001 (Tarik): jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {pulled_entry(l, "undated", 2002, "2025-02-30", "1-1000", "4-1000", 5),
       "Jurnal #2002 (Tarik): tanggal tidak valid: 2025-02-30"},
      {with(pulled_entry(l, "flagged", 2003, "2025-03-01", "1-1000", "4-1000", 5), "is_posted", 7),
       "Jurnal #2003 (Tarik): nilai is_posted tidak valid: 7"},
  };
  Json expected = Json::array();
  for (const auto& [data, refusal] : bad) {
    const std::string id = data["id"].get<std::string>();
    records.push_back(record("journal_entry", id, "create", data));
    expected.push_back("journal_entry/" + id + ": " + refusal);
  }
  // An entry under a number claimed before it claims the next after the
  // highest claimed, the refused ones' among them.
  records.push_back(record("journal_entry", "twin", "create",
                           pulled_entry(l, "twin", 600, "2025-03-01", "1-1000", "4-1000", 5)));
  // Taken before the load, for a bulk load sets indexes aside while it writes. A forgotten one
  // would not make any figure wrong, only later reading slow, so it has to be looked for by
  // itself.
  const auto indexes_before = indexes(l);
  auto result = apply(l, records, l.org);
  EXPECT_EQ(result["errors"], expected);
  EXPECT_EQ(result["applied"], 1201);
  EXPECT_EQ(indexes(l), indexes_before) << "every index set aside is built again";
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_entries"), 1201);
  EXPECT_EQ(l.app.texts("SELECT id FROM journal_entries WHERE entry_number IN (600, 2004) ORDER BY entry_number"),
            (std::vector<std::string>{"pulled-600", "twin"}));
  // The entries debit 1 to 1200, together 1200 × 1201 / 2 = 720,600, and the twin adds 5. The
  // refused entries, one of them of 1e308, must not have reached the month totals even for a
  // moment that was not undone.
  EXPECT_EQ(l.app.count("SELECT SUM(debit_total) FROM account_month_totals"), 1200 * 1201 / 2 + 5);
  EXPECT_EQ(l.app.count("SELECT SUM(entries) FROM entry_day_counts"), 1201);
}

// A pulled line's amount is a JSON number, as a typed one is: a text of
// digits, however it reads, is refused with the amount reader's text instead
// of being stored as 0, and an entry left without value is refused as a typed
// one is. A pull of a few records and a bulk load read them alike.
TEST(ApplyRemoteChanges, PulledAmountsAreNumbersOnEitherPath) {
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "a bulk load" : "a pull of a few records");
    Ledger l;
    const std::string entry = l.create("Beli ATK", 150000)["id"].get<std::string>();
    const Json stored = l.payload(entry).json()["data"];
    // Starts from an entry of 0 on both sides and sets the debit of the first line and the credit
    // of the second to any JSON value, so each can be given in a form that is no number.
    auto entry_with = [&](const std::string& id, int64_t number, Json debit, Json credit) {
      Json data = pulled_entry(l, id, number, "2025-03-01", "1-1000", "4-1000", 0);
      data["lines"][0]["debit_amount"] = std::move(debit);
      data["lines"][1]["credit_amount"] = std::move(credit);
      return data;
    };
    // The credit line no longer mentions a debit. A missing amount reads as 0 and the line is
    // good, whereas an amount that is there but null is refused, as the case t-4 shows.
    Json left_out = entry_with("t-8", 2008, 700, 700);
    left_out["lines"][1].erase("debit_amount");
    Json renamed = with(stored, "description", "Beli ATK kantor");
    renamed.erase("lines");
    const std::string no_value = "jurnal harus memiliki nilai";
    struct Case {
      const char* name;
      Json data;
      std::string refusal;  // after the entry's label; none: applied
    };
    const std::vector<Case> cases{
        {"digits as text", entry_with("t-1", 2001, "500", 500), "jumlah tidak valid: \"500\""},
        {"an exponent as text", entry_with("t-2", 2002, 500, "5e2"), "jumlah tidak valid: \"5e2\""},
        {"hexadecimal as text", entry_with("t-3", 2003, "0x1F4", "0x1F4"), "jumlah tidak valid: \"0x1F4\""},
        {"null", entry_with("t-4", 2004, nullptr, 0), "jumlah tidak valid: null"},
        {"a flag", entry_with("t-5", 2005, true, 1), "jumlah tidak valid: true"},
        {"an empty list of lines", with(entry_with("t-6", 2006, 5, 5), "lines", Json::array()), no_value},
        {"only zeros", entry_with("t-7", 2007, 0, 0), no_value},
        {"an amount left out reads as 0", left_out, ""},
        {"numbers in either JSON form", entry_with("t-9", 2009, 500, 5e2), ""},
        {"without lines a stored entry keeps its own", renamed, ""},
    };
    Json records = Json::array();
    if (bulk) {
      for (int i = 1; i <= 1200; ++i) {
        const std::string id = "pulled-" + std::to_string(i);
        // The numbers run from 11 to 1210, clear of the stored entry's 1 and of the cases from
        // 2001 on, so that no entry has to move aside and the expected labels hold on both paths.
        records.push_back(
            record("journal_entry", id, "create", pulled_entry(l, id, 10 + i, "2025-03-01", "1-1000", "4-1000", i)));
      }
    }
    Json expected = Json::array();
    for (const auto& c : cases) {
      const std::string id = c.data["id"].get<std::string>();
      records.push_back(record("journal_entry", id, id == entry ? "update" : "create", c.data));
      if (!c.refusal.empty()) {
        expected.push_back("journal_entry/" + id + ": Jurnal #" + std::to_string(c.data["entry_number"].get<int>()) +
                           " (Tarik): " + c.refusal);
      }
    }
    auto result = apply(l, records, l.org);
    EXPECT_EQ(result["errors"], expected);
    // Applied are t-8, t-9 and the renamed entry, with the 1,200 others on the bulk path.
    EXPECT_EQ(result["applied"], (bulk ? 1200 : 0) + 3);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string id = c.data["id"].get<std::string>();
      EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" + id + "'"), c.refusal.empty() ? 1 : 0);
    }
    // Sorted by line id the credit comes before the debit, as "-c" sorts before "-d". 500 and 5e2
    // have become the same stored value.
    EXPECT_EQ(l.app.texts("SELECT group_concat(debit_amount || '/' || credit_amount, ' ') FROM (SELECT * FROM "
                          "journal_lines WHERE journal_entry_id IN ('t-8', 't-9') ORDER BY journal_entry_id, id)"),
              std::vector<std::string>{"0.0/700.0 700.0/0.0 0.0/500.0 500.0/0.0"});
    Json kept = l.payload(entry).json()["data"];
    EXPECT_EQ(kept["description"], "Beli ATK kantor");
    EXPECT_EQ(kept["lines"], stored["lines"]);
    // The month totals hold the stored entry's 150,000 once, although the entry was written again,
    // then 700 and 500 from the two new ones and, on the bulk path, the sum of 1 to 1200.
    EXPECT_EQ(l.app.count("SELECT SUM(debit_total) FROM account_month_totals"),
              150000 + 700 + 500 + (bulk ? 1200 * 1201 / 2 : 0));
  }
}

// A pull that arrives as text, numbers at the edges of what a reader takes
// included (minus zero, 64-bit limits, exponents, beyond 64 bits): each record
// is applied or refused exactly as it is when the library reads the text, on
// a pull of a few records and in a bulk load.
TEST(ApplyRemoteChanges, RecordsReadFromTextAreRefusedAsTheLibrarysReadingRefusesThem) {
  // Values written into the text as they stand, where a placeholder is.
  struct Case {
    const char* name;
    const char* key;  // a member of the entry, or of its lines' amounts ("amounts")
    const char* written;
    std::string refusal;  // the text after the entry's id; none: applied
  };
  // The position in this list gives the entry's number, 2000 for the first, which the refusals
  // repeat: #2005 is the sixth case. -0 is read as 0, good for a flag but not for a number.
  // 18446744073709551615 is the largest unsigned 64-bit integer and is quoted digit for digit; one
  // more is read as a floating-point number and quoted as such. Where the number itself cannot be
  // read, the label has none.
  const std::vector<Case> cases{
      {"minus zero as the number", "entry_number", "-0", "Jurnal (Tarik): nomor jurnal tidak valid: 0"},
      {"minus zero as the flag", "is_posted", "-0", ""},
      {"the largest 64-bit number as the flag", "is_posted", "18446744073709551615",
       "Jurnal #2002 (Tarik): nilai is_posted tidak valid: 18446744073709551615"},
      {"amounts with exponents", "amounts", "0.5e1", ""},
      {"a fraction as the number", "entry_number", "2.0", "Jurnal (Tarik): nomor jurnal tidak valid: 2.0"},
      {"a flag beyond 64 bits", "is_posted", "18446744073709551616",
       "Jurnal #2005 (Tarik): nilai is_posted tidak valid: 1.8446744073709552e+19"},
      {"a number below 64 bits", "entry_number", "-9223372036854775809",
       "Jurnal (Tarik): nomor jurnal tidak valid: -9.223372036854776e+18"},
      {"amounts of 24 digits", "amounts", "123456789012345678901234",
       "Jurnal #2007 (Tarik): jumlah tidak valid: 1.2345678901234569e+23 (harus di bawah 10.000.000.000.000)"},
  };
  for (const bool bulk : {false, true}) {
    {
      SCOPED_TRACE(bulk ? "a bulk load" : "a pull of a few records");
      // Two books, so that the same cases can be applied afresh in each: once from text read by
      // the engine, once from values the JSON library has read first.
      Ledger by_text;
      Ledger by_library;
      // The same records for both books, each naming its own book's accounts.
      auto records_text = [&](Ledger& l) {
        Json records = Json::array();
        if (bulk) {
          for (int i = 1; i <= 1200; ++i) {
            const std::string id = "pulled-" + std::to_string(i);
            records.push_back(record("journal_entry", id, "create",
                                     pulled_entry(l, id, 10 + i, "2025-03-01", "1-1000", "4-1000", i)));
          }
        }
        for (size_t i = 0; i < cases.size(); ++i) {
          const Case& c = cases[i];
          const std::string id = "edge-" + std::to_string(i);
          Json data = pulled_entry(l, id, 2000 + static_cast<int64_t>(i), "2025-03-01", "1-1000", "4-1000", 5);
          // A marker such as "@3@" holds the place of a value, because putting the value into a
          // Json first would already turn it into the library's own form and lose how it was
          // written.
          const std::string placeholder = "@" + std::to_string(i) + "@";
          if (std::string_view(c.key) == "amounts") {
            data["lines"][0]["debit_amount"] = placeholder;
            data["lines"][1]["credit_amount"] = placeholder;
          } else {
            data[c.key] = placeholder;
          }
          records.push_back(record("journal_entry", id, "create", data));
        }
        std::string text =
            command::to_json_text(Json{{"input", {{"entities", records}, {"organization_id", l.org}}}});
        for (size_t i = 0; i < cases.size(); ++i) {
          // The quotation marks are part of what is searched for, so they vanish with the marker
          // and a bare number remains; they also keep one marker from matching inside another. The
          // inner loop runs until none is left, since the amounts use the same marker on two
          // lines.
          const std::string placeholder = "\"@" + std::to_string(i) + "@\"";
          for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
            text.replace(at, placeholder.size(), cases[i].written);
        }
        return text;
      };
      const auto read = by_text.app.call_text("apply_remote_changes", records_text(by_text));
      ASSERT_TRUE(read.ok) << read.text;
      const auto library = by_library.app.call("apply_remote_changes", Json::parse(records_text(by_library)));
      ASSERT_TRUE(library.ok) << library.text;
      // The whole replies are compared, counts, refusals and their order included. The checks
      // below then hold one of them against the expected texts, as both could be wrong in the same
      // way.
      EXPECT_EQ(read.text, library.text);
      const Json result = read.json();
      for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string id = "edge-" + std::to_string(i);
        const std::string prefix = "journal_entry/" + id + ": ";
        // The error is searched for by the record's kind and id, since its position depends on how
        // many cases before it were refused.
        const auto refused = std::find_if(result["errors"].begin(), result["errors"].end(), [&](const Json& e) {
          return e.get<std::string>().starts_with(prefix);
        });
        if (c.refusal.empty()) {
          EXPECT_EQ(refused, result["errors"].end());
        } else {
          ASSERT_NE(refused, result["errors"].end());
          EXPECT_EQ(refused->get<std::string>(), prefix + c.refusal);
        }
        EXPECT_EQ(by_text.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" + id + "'"),
                  c.refusal.empty() ? 1 : 0);
      }
      EXPECT_EQ(result["applied"], (bulk ? 1200 : 0) +
                                       std::count_if(cases.begin(), cases.end(),
                                                     [](const Case& c) { return c.refusal.empty(); }));
    }
  }
}

// In a bulk load, records that find an entry's lines (an entry given again,
// an entry removed, a new entry refused part-way) find all of them, and the
// book ends with every index whole and figures that match its lines.
TEST(ApplyRemoteChanges, ABulkLoadRewritesAndRemovesEntriesWhole) {
  Ledger l;
  Json records = Json::array();
  for (int i = 1; i <= 1200; ++i) {
    const std::string id = "pulled-" + std::to_string(i);
    records.push_back(
        record("journal_entry", id, "create", pulled_entry(l, id, i, "2025-03-01", "1-1000", "4-1000", i)));
  }
  // The entry is given again with another day, another amount and one new line id. Afterwards it
  // has to have the lines pulled-5-d2 and pulled-5-c at 77, and the old pulled-5-d must be gone,
  // or the entry would have a debit too many.
  Json rewritten = pulled_entry(l, "pulled-5", 5, "2025-03-02", "1-1000", "4-1000", 77);
  rewritten["lines"][0]["id"] = "pulled-5-d2";  // the stored entry's first line goes, another comes
  // The first line is new and the second has the id of a line of pulled-9. The refusal can
  // therefore come after part of the entry was written, and that part has to be taken back.
  Json partway = pulled_entry(l, "partway", 5000, "2025-03-01", "1-1000", "4-1000", 3);
  partway["lines"][1]["id"] = "pulled-9-c";
  records.push_back(record("journal_entry", "pulled-5", "update", rewritten));
  records.push_back(record("journal_entry", "pulled-7", "delete", Json::object()));
  records.push_back(record("journal_entry", "partway", "create", partway));

  const auto indexes_before = indexes(l);
  auto result = apply(l, records, l.org);
  EXPECT_EQ(result["errors"], Json::array({"journal_entry/partway: Jurnal #5000 (Tarik): salah satu barisnya sudah "
                                           "tercatat pada jurnal lain"}));
  // 1,200 creates, one update and one delete; the entry refused part-way is not counted.
  EXPECT_EQ(result["applied"], 1202);
  EXPECT_EQ(indexes(l), indexes_before) << "every index set aside is built again";
  EXPECT_EQ(l.app.texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << "every index holds every row";
  EXPECT_EQ(
      l.app.texts("SELECT group_concat(id || ':' || debit_amount || '/' || credit_amount, ' ') FROM (SELECT * "
                  "FROM journal_lines WHERE journal_entry_id IN ('pulled-5', 'pulled-7', 'partway') ORDER BY id)"),
      std::vector<std::string>{"pulled-5-c:0.0/77.0 pulled-5-d2:77.0/0.0"});
  // The line the refused entry reached for still belongs to pulled-9.
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM journal_lines WHERE id = 'pulled-9-c' AND journal_entry_id = 'pulled-9'"),
            1);
  // The sum of 1 to 1200 is 720,600. Entry 5 is replaced, which takes away 5 and adds 77, and
  // entry 7 is removed with its 7, giving 720,665. The month totals and the cash-flow lines are
  // kept apart, so both are compared with it.
  const int64_t total = 1200 * 1201 / 2 - 5 - 7 + 77;
  EXPECT_EQ(l.app.count("SELECT SUM(debit_total) FROM account_month_totals"), total);
  EXPECT_EQ(l.app.count("SELECT SUM(amount) FROM cash_flow_lines"), total);
  EXPECT_EQ(l.app.count("SELECT SUM(amount) FROM cash_flow_sums WHERE date = '2025-03-02'"), 77);
  // One entry of 1,200 was removed and one rewritten, which leaves 1,199, the rewritten one
  // counted on its new day alone.
  EXPECT_EQ(l.app.count("SELECT SUM(entries) FROM entry_day_counts"), 1199);
}

// Whether the file opened as `fd` is still the one named `path`: neither
// deleted nor replaced by another of the same name.
bool still_the_file(int fd, const std::string& path) {
  // A link count of zero means that the opened file has been deleted, and a different inode under
  // the name means that another file took its place. The file has to be open since before the
  // change: while it is, its inode cannot be given to a new file, so equal numbers do mean the
  // same file.
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
         named.st_ino == opened.st_ino;
}

// A bulk load writes through the log like every other write, whether or not
// another connection holds the book open: the book never leaves the log's
// mode, so its log and shared-memory files stay the files they were (a
// change of journal mode deletes them and makes them again), and the book
// ends whole.
TEST(ApplyRemoteChanges, ABulkLoadWritesThroughTheLogAndKeepsItsFiles) {
  for (const bool held_open : {false, true}) {
    SCOPED_TRACE(held_open ? "another connection holds the book open" : "the book to itself");
    Ledger l;
    std::optional<TestApp> other;
    if (held_open) {
      // A second app on the same folder. Its query makes sure that it has really read the book
      // before the load begins, and after the load it has to see the new entries through its own
      // connection.
      other.emplace(TestApp::ExistingFolder{l.app.dir()});
      EXPECT_GT(other->count("SELECT COUNT(*) FROM accounts"), 0);
    }
    // The log and the shared-memory file are opened before the load and kept open across it, as
    // still_the_file needs. They must exist by now, which the assertion checks.
    std::vector<std::pair<std::string, int>> companions;
    for (const char* suffix : {"-wal", "-shm"}) {
      const std::string path = l.app.db_file().string() + suffix;
      companions.emplace_back(path, ::open(path.c_str(), O_RDONLY));
      ASSERT_GE(companions.back().second, 0) << path;
    }
    Json records = Json::array();
    for (int i = 1; i <= 1200; ++i) {
      const std::string id = "pulled-" + std::to_string(i);
      records.push_back(
          record("journal_entry", id, "create", pulled_entry(l, id, i, "2025-03-01", "1-1000", "4-1000", i)));
    }
    EXPECT_EQ(apply(l, records, l.org)["applied"], 1200);
    for (const auto& [path, fd] : companions) {
      EXPECT_TRUE(still_the_file(fd, path)) << path;
      ::close(fd);
    }
    EXPECT_EQ(l.app.texts("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // A file ending in -journal belongs to SQLite's rollback modes, so finding one would point to
    // a load that had not gone through the log.
    EXPECT_FALSE(std::filesystem::exists(l.app.db_file().string() + "-journal"));
    EXPECT_EQ(l.app.texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(l.app.count("SELECT SUM(debit_total) FROM account_month_totals"), 1200 * 1201 / 2);
    if (other) {
      EXPECT_EQ(other->count("SELECT COUNT(*) FROM journal_entries"), 1200);
    }
    // The next save goes through the log.
    l.create("Kertas", 10);
    EXPECT_GT(std::filesystem::file_size(l.app.db_file().string() + "-wal"), 0u);
  }
}

TEST(ApplyRemoteChanges, InputReadsBothFormsAndRefusesADefectBeforeAnyWrite) {
  Ledger l;
  const Json contact = record("contact", "c-9", "create",
                              {{"organization_id", l.org}, {"name", "Ani"}, {"contact_type", "customer"}});
  // The input in its positional form: the outer array stands for the input with its single member,
  // the inner one is the list of records. It is read like the object form with the member
  // entities.
  auto wrapped = l.app.call("apply_remote_changes", {{"input", Json::array({Json::array({contact})})}});
  ASSERT_TRUE(wrapped.ok) << wrapped.text;
  EXPECT_EQ(wrapped.json()["applied"], 1);

  Json broken = contact;
  broken.erase("timestamp");
  struct Case {
    Json input;
    std::string error;
  };
  const std::string frame = "invalid args `input` for command `apply_remote_changes`: ";
  // The last case has a sound record before the broken one. The whole input is read before
  // anything is written, so c-7 must not be stored either. That differs from a record which reads
  // well but has bad values: such a one is refused alone.
  const std::vector<Case> cases{
      {Json::array(), frame + "invalid length 0, expected struct ApplyRemoteInput with 1 element"},
      {Json::object(), frame + "missing field `entities`"},
      {"x", frame + "invalid type: string \"x\", expected struct ApplyRemoteInput"},
      {{{"entities", Json::array({record("contact", "c-7", "create", contact["data"]), broken})}},
       frame + "missing field `timestamp`"},
  };
  for (const auto& c : cases) {
    auto outcome = l.app.call("apply_remote_changes", {{"input", c.input}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, c.error);
  }
  // The one contact is c-9 from the call at the start; the four refused inputs added none.
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM contacts"), 1);
  // An input that is missing altogether is refused in other words than one of the wrong shape,
  // naming the command and the key.
  EXPECT_EQ(l.app.call("apply_remote_changes", Json::object()).text,
            "invalid args `input` for command `apply_remote_changes`: command apply_remote_changes missing required key "
            "input");
}

}  // namespace
}  // namespace bukira
