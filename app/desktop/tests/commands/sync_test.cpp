/*
 * Checks how single records are read and written for sync: decoding a remote record, building the
 * payload of one journal entry and listing an organisation's entry ids. The decoding test works on
 * JSON values alone, while the others run commands against a fresh book held by a Ledger. Entries
 * are made and voided through commands; direct SQL plants only the rows those tests need in an odd
 * state or under a second organisation. Payloads are compared as exact text where key order and
 * number form matter, and as parsed JSON elsewhere.
 */
#include "commands/sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "command/decode.h"
#include "command/encode.h"
#include "command/json.h"
#include "core/clock.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

// A book with one organisation and its accounts, its clock set to a fixed time so that stored
// timestamps can be compared literally. The member order matters: org is initialised by a call on
// app, so app has to be declared first.
struct Ledger {
  TestApp app{parse_utc("2025-03-05T08:00:00")};
  std::string org = app.create_org();
  // Account id by account code, filled from the book itself so the tests can name accounts by
  // code.
  std::map<std::string, std::string> account;

  Ledger() {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
  }

  // Posts a balanced two-line entry: amount is debited to 5-1003 and credited to 1-1000. Only the
  // debit line has a description, so the payload tests see both a text and a null there.
  Json create(const std::string& description, double amount) {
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

  // Hands back the whole outcome, so a test can compare the raw reply text, such as a bare null,
  // or parse it with json().
  testing::CallOutcome payload(const std::string& id) {
    return app.call("get_journal_sync_payload", {{"journalEntryId", id}});
  }

  // Runs a statement directly on the book, for rows the tests don't make through commands. The
  // lock is released on return, before the test's next command. A failed ASSERT_TRUE leaves only
  // this helper: the calling test is marked failed but runs on.
  void sql(const std::string& statement) {
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(statement));
  }
};

TEST(RemoteEntity, ReadsBothFormsAndRefusesAnyDefect) {
  using commands::RemoteEntity;
  // The valid record that the object cases start from; with and without change a copy, so one case
  // can't affect another.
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
  auto without = [&](const char* key) {
    Json v = full;
    v.erase(key);
    return v;
  };
  // Replaces the member if the key exists and adds it otherwise: "data" is overwritten,
  // "device_id" becomes a sixth member.
  auto with = [&](const char* key, Json member) {
    Json v = full;
    v[key] = std::move(member);
    return v;
  };
  // The object form tolerates an extra member, but the array form must have exactly five elements:
  // both four and six are refused, with different messages.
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = command::decode<RemoteEntity>(c.value);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      // Holds for each accepted case because none of them changes entity_type.
      EXPECT_EQ(read->entity_type, "contact");
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.error);
    }
  }

  // The keys z and a are deliberately out of alphabetical order: the text below matches only if
  // data keeps the order it came in.
  auto read = command::decode<RemoteEntity>(with("data", {{"z", 1}, {"a", nullptr}}));
  ASSERT_TRUE(read);
  // Written back with the five keys in their order and the data unchanged.
  EXPECT_EQ(command::to_json_text(command::encode(*read)),
            R"({"entity_type":"contact","entity_id":"c-1","action":"delete","data":{"z":1,"a":null},)"
            R"("timestamp":"2025-03-05T08:00:00.000Z"})");
}

TEST(GetJournalSyncPayload, UnknownIdRepliesNull) {
  Ledger l;
  auto outcome = l.payload("no-such-entry");
  // An unknown id is a successful call whose reply is null, not an error.
  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, "null");
}

TEST(GetJournalSyncPayload, CarriesTheEntryRowAndItsLinesWithKeysInByteOrder) {
  Ledger l;
  auto entry = l.create("Beli ATK", 150000);
  const std::string id = entry["id"].get<std::string>();
  // Moves the clock after the entry is stored, so the record's timestamp (6 March, 10:15:00.500)
  // can be told apart from created_at and updated_at (5 March, 08:00).
  l.app.set_now(parse_utc("2025-03-06T10:15:00.5"));

  auto outcome = l.payload(id);
  ASSERT_TRUE(outcome.ok) << outcome.text;
  const std::string line1 = entry["lines"][0]["id"].get<std::string>();
  const std::string line2 = entry["lines"][1]["id"].get<std::string>();
  // The outer keys keep the record's own order, while those inside data and its lines are sorted.
  // Amounts are written as reals (150000.0), entry_number and is_posted as integers.
  EXPECT_EQ(outcome.text,
            R"({"entity_type":"journal_entry","entity_id":")" + id + R"(","action":"create","data":{)" +
                R"("created_at":"2025-03-05T08:00:00+00:00","date":"2025-03-04","description":"Beli ATK",)" +
                R"("entry_number":1,"id":")" + id + R"(","is_posted":1,"lines":[)" + R"({"account_id":")" +
                l.account["5-1003"] + R"(","credit_amount":0.0,"debit_amount":150000.0,"description":"Kertas","id":")" +
                line1 + R"("},)" + R"({"account_id":")" + l.account["1-1000"] +
                R"(","credit_amount":150000.0,"debit_amount":0.0,"description":null,"id":")" + line2 + R"("}],)" +
                R"("organization_id":")" + l.org +
                R"(","source_id":null,"source_type":"manual","updated_at":"2025-03-05T08:00:00+00:00"},)" +
                R"("timestamp":"2025-03-06T10:15:00.500+00:00"})");
}

TEST(GetJournalSyncPayload, VoidedEntryAndItsReversalTravelAsStored) {
  Ledger l;
  const std::string id = l.create("Beli ATK", 150000)["id"].get<std::string>();
  ASSERT_TRUE(l.app.call("delete_journal_entry", {{"journalEntryId", id}}).ok);

  auto voided = l.payload(id).json();
  // Voiding doesn't change the action: the entry still travels as a create, and only source_type
  // and the description prefix show that it was voided. It stays posted and keeps its lines.
  EXPECT_EQ(voided["action"], "create");
  EXPECT_EQ(voided["data"]["source_type"], "voided");
  EXPECT_EQ(voided["data"]["description"], "[BATAL] Beli ATK");
  EXPECT_EQ(voided["data"]["is_posted"], 1);
  EXPECT_EQ(voided["data"]["lines"].size(), 2u);
  EXPECT_EQ(voided["data"]["lines"][0]["description"], "Kertas");

  // Relies on the list putting the reversal ahead of the entry it reverses; the source_type check
  // below fails if that order changes.
  const std::string reversal_id =
      l.app.ok("list_journal_entries", {{"organizationId", l.org}})[0]["id"].get<std::string>();
  auto reversal = l.payload(reversal_id).json();
  EXPECT_EQ(reversal["entity_id"], reversal_id);
  EXPECT_EQ(reversal["data"]["source_type"], "reversal");
  EXPECT_EQ(reversal["data"]["source_id"], id);
  // The first line mirrors the original's first line: the 150000 debited there is credited here.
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
  // An entry without lines gives an empty array, not null.
  EXPECT_EQ(l.payload("no-lines").json()["data"]["lines"], Json::array());

  // A line whose amount is text cannot travel; the entry's other lines still do.
  l.sql("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) VALUES ('bad', '" +
        id + "', '" + l.account["1-2000"] + "', 'banyak', 0)");
  auto lines = l.payload(id).json()["data"]["lines"];
  ASSERT_EQ(lines.size(), 2u);
  // The two checks together show which line was dropped, without depending on the order of the
  // lines.
  EXPECT_NE(lines[0]["id"], "bad");
  EXPECT_NE(lines[1]["id"], "bad");

  // An entry row that cannot be read is as good as missing.
  l.sql("UPDATE journal_entries SET entry_number = 'tiga' WHERE id = 'no-lines'");
  // A bad line costs only that line, but an unreadable column in the entry row makes the whole
  // reply null.
  EXPECT_EQ(l.payload("no-lines").text, "null");
}

TEST(ListJournalIdsForOrg, ListsEveryEntryOfTheOrganisation) {
  Ledger l;
  // An organisation without entries and one that doesn't exist both give an empty list.
  EXPECT_EQ(l.app.ok("list_journal_ids_for_org", {{"organizationId", l.org}}), Json::array());
  EXPECT_EQ(l.app.ok("list_journal_ids_for_org", {{"organizationId", "no-such-org"}}), Json::array());

  const std::string kept = l.create("Beli ATK", 100)["id"].get<std::string>();
  const std::string voided = l.create("Salah input", 200)["id"].get<std::string>();
  ASSERT_TRUE(l.app.call("delete_journal_entry", {{"journalEntryId", voided}}).ok);
  const std::string other = l.app.create_org("Usaha Lain");
  // An entry under the second organisation, which must not appear in the first one's list.
  l.sql(
      "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, is_posted, created_at, "
      "updated_at) VALUES ('elsewhere', '" +
      other + "', 1, '2025-03-04', 'Lain', 1, 'now', 'now')");

  std::vector<std::string> ids;
  for (const auto& id : l.app.ok("list_journal_ids_for_org", {{"organizationId", l.org}})) {
    ids.push_back(id.get<std::string>());
  }
  // Three ids are expected: the kept entry, the voided one, which stays listed, and the reversal
  // that voiding added. The reversal's id is looked up by its source_type.
  std::vector<std::string> expected{kept, voided};
  for (const auto& e : l.app.ok("list_journal_entries", {{"organizationId", l.org}})) {
    if (e["source_type"] == "reversal") expected.push_back(e["id"].get<std::string>());
  }
  // Both sides are sorted because the test fixes which ids are listed, not their order. A
  // duplicate would still fail the comparison.
  std::sort(ids.begin(), ids.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
}

}  // namespace
}  // namespace bukira
