/*
 * Covers the fixed asset commands: creating, updating, listing and deleting assets, listing an
 * asset's schedule, and listing the bills that still need an asset. Tests go through the command
 * interface and use SQL where a state has to be forced, such as older rows, closed periods or
 * bills, then count rows to see that refusals and failures leave nothing changed. Deletion depends
 * on the depreciation run, which first creates the entries, lines and schedule rows it must
 * remove. The order of closing and running matters throughout: a month closed before the run gets
 * a placeholder, while one closed afterwards holds a real entry.
 */
#include "commands/assets/assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/posting.h"
#include "support/org_books.h"

namespace bukira {
namespace {

using command::Json;

struct Books : testing::OrgBooks {
  // Fills in the book's own organisation only when the input names none, so a test can pass
  // another one or an unknown one.
  testing::CallOutcome create(Json input) {
    if (!input.contains("organization_id")) input["organization_id"] = org;
    return app.call("create_fixed_asset", {{"input", input}});
  }
  // Fields in extra replace the defaults of the same name. On a refusal the failure is recorded
  // and the result is null, so callers that read an id from it fail as well.
  Json create_ok(const std::string& name, double cost, int life, Json extra = Json::object()) {
    Json input = {{"name", name},
                  {"category", "equipment"},
                  {"acquisition_date", "2025-01-15"},
                  {"acquisition_cost", cost},
                  {"useful_life_months", life}};
    input.update(extra);
    auto out = create(input);
    EXPECT_TRUE(out.ok) << out.text;
    return out.ok ? out.json() : Json();
  }
  Json list() { return app.ok("list_fixed_assets", {{"organizationId", org}}); }
  // Searches the list reply, so it shows what the page would see, computed figures included, and
  // not the bare row. An unlisted id is recorded as a failure.
  Json find(const std::string& id) {
    for (const auto& s : list()) {
      if (s["asset"]["id"] == id) return s;
    }
    ADD_FAILURE() << "asset not listed: " << id;
    return {};
  }
  testing::CallOutcome run(const std::string& up_to) {
    return app.call("run_depreciation", {{"organizationId", org}, {"upToDate", up_to}});
  }
  // The id comes from the start date, so two periods of one book need different start dates. The
  // status can be set to show that an open period has no effect.
  void close(const std::string& start, const std::string& end, const std::string& status = "closed") {
    exec("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) VALUES ('p-" +
         start + "', '" + org + "', 'monthly', '" + start + "', '" + end + "', '" + status + "')");
  }
  int64_t count(const std::string& sql) { return app.count(sql); }
  // Rows of the whole book that belong to the asset's depreciation.
  int64_t asset_rows(const std::string& id) {
    // Adds up four counts: journal entries whose source is the asset, their lines, schedule rows,
    // and the asset itself. Entries are matched by source id alone, whatever their source type, so
    // an unrelated entry carrying the same id is counted too. One number is enough to compare the
    // state before and after a refused deletion.
    return count("SELECT (SELECT COUNT(*) FROM journal_entries WHERE source_id = '" + id +
                 "') + (SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM "
                 "journal_entries WHERE source_id = '" +
                 id + "')) + (SELECT COUNT(*) FROM asset_depreciation WHERE asset_id = '" + id +
                 "') + (SELECT COUNT(*) FROM fixed_assets WHERE id = '" + id + "')");
  }
  // Lets a test check that a refused command left no trace in the audit log either.
  int64_t audit_rows(const std::string& action) {
    return count("SELECT COUNT(*) FROM audit_log WHERE entity_type = 'fixed_asset' AND action = '" + action + "'");
  }
};

TEST(CreateFixedAsset, RepliesTheStoredRecordWithDefaultsAndWritesAnAuditRow) {
  Books b;
  auto out = b.create({{"name", "Mobil Operasional"},
                       {"category", "vehicle"},
                       {"acquisition_date", "2025-01-15"},
                       {"acquisition_cost", 12000000},
                       {"useful_life_months", 48}});
  ASSERT_TRUE(out.ok) << out.text;
  const auto reply = out.json();
  const auto id = reply["id"].get<std::string>();
  // Comparing the dumped text pins the order of the fields and the kinds of the numbers: the cost
  // was given as an integer and comes back as 12000000.0, while the life stays 48. Absent optional
  // fields appear as null and are not left out.
  EXPECT_EQ(reply.dump(), R"({"id":")" + id + R"(","organization_id":")" + b.org +
                              R"(","name":"Mobil Operasional","asset_code":"AST-0001","category":"vehicle",)"
                              R"("acquisition_date":"2025-01-15","acquisition_cost":12000000.0,)"
                              R"("useful_life_months":48,"depreciation_method":"straight_line","salvage_value":0.0,)"
                              R"("status":"active","asset_type":"fixed","source_bill_id":null,"notes":null,)"
                              R"("created_at":"2025-03-15T08:00:00+00:00"})");
  EXPECT_EQ(b.list()[0]["asset"], reply) << "the list reads back what was replied";
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM audit_log WHERE action = 'create' AND entity_type = 'fixed_asset' AND "
                    "entity_id = '" +
                    id + "' AND description = 'Aset tetap: Mobil Operasional'"),
            1);
  // The update time is not part of the reply, so it is read from the row; a new asset starts with
  // both times equal.
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM fixed_assets WHERE id = '" + id + "' AND updated_at = created_at"), 1);
}

TEST(CreateFixedAsset, SettlesTypeSalvageAndMethod) {
  struct Case {
    const char* what;
    Json extra;
    const char* type;
    double salvage;
    const char* method;
  };
  // The type is compared exactly: "prepaid" loses its salvage value, while "Prepaid" is stored as
  // written and keeps it. An explicit null acts like an absent field.
  const std::vector<Case> cases = {
      {"prepaid rent drops its salvage value", {{"asset_type", "prepaid"}, {"salvage_value", 500000}}, "prepaid", 0,
       "straight_line"},
      {"a capital P is a fixed asset", {{"asset_type", "Prepaid"}, {"salvage_value", 500000}}, "Prepaid", 500000,
       "straight_line"},
      {"nulls take the defaults",
       {{"asset_type", nullptr}, {"salvage_value", nullptr}, {"depreciation_method", nullptr}},
       "fixed",
       0,
       "straight_line"},
      {"any method text is stored", {{"depreciation_method", "declining"}}, "fixed", 0, "declining"},
  };
  for (const auto& c : cases) {
    Books b;
    const auto reply = b.create_ok("Aset", 1000000, 12, c.extra);
    EXPECT_EQ(reply["asset_type"], c.type) << c.what;
    EXPECT_EQ(reply["salvage_value"].get<double>(), c.salvage) << c.what;
    EXPECT_EQ(reply["depreciation_method"], c.method) << c.what;
    // The list reads the stored row, so this catches a reply that shows a settled value which was
    // never saved.
    EXPECT_EQ(b.list()[0]["asset"], reply) << c.what;
  }
}

TEST(CreateFixedAsset, CodesCountTheOrganisationsAssets) {
  Books b;
  b.create_ok("A", 1000, 12);
  const auto second = b.create_ok("B", 1000, 12);
  b.create_ok("C", 1000, 12);
  // Prepaid rent shares the numbering with the fixed assets, so it takes the fourth code.
  EXPECT_EQ(b.create_ok("Sewa", 1000, 12, {{"asset_type", "prepaid"}})["asset_code"], "AST-0004");

  // Another organisation counts from one.
  const auto other = b.app.create_org("Toko Lain");
  EXPECT_EQ(b.create({{"organization_id", other},
                      {"name", "X"},
                      {"category", "other"},
                      {"acquisition_date", "2025-01-01"},
                      {"acquisition_cost", 5},
                      {"useful_life_months", 1}})
                .json()["asset_code"],
            "AST-0001");

  // Codes follow the count, so a deletion hands an existing code out again.
  b.app.ok("delete_fixed_asset", {{"assetId", second["id"]}});
  // Three assets remain after the deletion, so the next code is 3 + 1 = 4, which the prepaid rent
  // already has. Codes are therefore not unique, and other code must identify an asset by its id.
  EXPECT_EQ(b.create_ok("D", 1000, 12)["asset_code"], "AST-0004");
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM fixed_assets WHERE asset_code = 'AST-0004'"), 2);
}

TEST(CreateFixedAsset, TheTenThousandthCodeGrowsToFiveDigits) {
  Books b;
  // Inserts 9999 rows in one statement, because creating them through the command would be slow.
  // They all carry the same code without a number, which shows that the next one comes from the
  // count of rows and not from the largest code. Four digits are a minimum width, so 10000 is
  // written in full.
  b.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
         "INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, acquisition_date, "
         "acquisition_cost, useful_life_months, created_at, updated_at) SELECT 'bulk-' || i, '" +
         b.org + "', 'x', 'AST-x', 'other', '2025-01-01', 1, 1, 't', 't' FROM n");
  EXPECT_EQ(b.create_ok("Ke-10000", 1000, 12)["asset_code"], "AST-10000");
}

TEST(CreateFixedAsset, RefusalsStoreNothing) {
  Books b;
  struct Case {
    const char* what;
    Json input;
    const char* message;
  };
  // The cases fail at different depths: the first reaches the database and breaks a foreign key,
  // while the other two are turned down as the arguments are read, with the type that was expected
  // in the message.
  const std::vector<Case> cases = {
      {"unknown organisation",
       {{"organization_id", "no-such-org"},
        {"name", "X"},
        {"category", "other"},
        {"acquisition_date", "2025-01-01"},
        {"acquisition_cost", 5},
        {"useful_life_months", 1}},
       "FOREIGN KEY constraint failed"},
      {"fractional life",
       {{"name", "X"},
        {"category", "other"},
        {"acquisition_date", "2025-01-01"},
        {"acquisition_cost", 5},
        {"useful_life_months", 1.5}},
       "invalid args `input` for command `create_fixed_asset`: invalid type: floating point `1.5`, expected i32"},
      {"wrong kind",
       Json("text"),
       "invalid args `input` for command `create_fixed_asset`: invalid type: string \"text\", expected struct "
       "CreateAssetInput"},
  };
  for (const auto& c : cases) {
    // Input that is not an object bypasses create(), which would try to add a key to a string and
    // throw.
    auto out = c.input.is_object() ? b.create(c.input) : b.app.call("create_fixed_asset", {{"input", c.input}});
    EXPECT_FALSE(out.ok) << c.what;
    EXPECT_EQ(out.text, c.message) << c.what;
  }
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM fixed_assets"), 0);
  // The audit row and the asset belong together, so a refusal must not leave one without the
  // other.
  EXPECT_EQ(b.audit_rows("create"), 0);
}

// A salvage value above the cost would depreciate the asset by a negative
// monthly amount, whichever command sets it.
TEST(FixedAssetSalvage, AboveTheCostIsRefusedAtCreationAndUpdate) {
  Books b;
  struct Case {
    const char* what;
    Json extra;
    const char* refusal;  // nullptr: stored
  };
  // A salvage value equal to the cost is the last one accepted. The refusal shows sen only when
  // there are some, as in 12.000.000,01. A negative value is caught by the general check on
  // amounts and so has another message.
  const std::vector<Case> creations = {
      {"equal to the cost", {{"salvage_value", 12000000}}, nullptr},
      {"a rupiah above the cost",
       {{"salvage_value", 12000001}},
       "Nilai residu tidak valid: Rp 12.000.001 melebihi nilai perolehan Rp 12.000.000"},
      {"a sen above the cost",
       {{"salvage_value", 12000000.01}},
       "Nilai residu tidak valid: Rp 12.000.000,01 melebihi nilai perolehan Rp 12.000.000"},
      {"a capital P is a fixed asset",
       {{"asset_type", "Prepaid"}, {"salvage_value", 20000000}},
       "Nilai residu tidak valid: Rp 20.000.000 melebihi nilai perolehan Rp 12.000.000"},
      {"negative, refused as any amount", {{"salvage_value", -1}}, "Jumlah tidak valid: -1"},
      {"prepaid rent stores none, whatever was given", {{"asset_type", "prepaid"}, {"salvage_value", 20000000}},
       nullptr},
  };
  for (const auto& c : creations) {
    SCOPED_TRACE(c.what);
    // The book is shared by all cases and accepted assets stay in it, so a refusal is measured
    // against the count just before it.
    const int64_t before = b.count("SELECT COUNT(*) FROM fixed_assets");
    Json input = {{"name", "Mesin"},
                  {"category", "equipment"},
                  {"acquisition_date", "2025-01-15"},
                  {"acquisition_cost", 12000000},
                  {"useful_life_months", 48}};
    input.update(c.extra);
    auto out = b.create(input);
    EXPECT_EQ(out.ok, c.refusal == nullptr) << out.text;
    if (c.refusal) {
      EXPECT_EQ(out.text, c.refusal);
      EXPECT_EQ(b.count("SELECT COUNT(*) FROM fixed_assets"), before);
    }
  }
  // Two of the six creations are accepted, the one equal to the cost and the prepaid rent, and
  // only those may have left an audit row.
  EXPECT_EQ(b.audit_rows("create"), 2);
  for (const auto& s : b.list()) EXPECT_GE(s["monthly_depreciation"].get<double>(), 0) << s.dump();

  const auto asset = b.create_ok("Mobil", 12000000, 48, {{"salvage_value", 2000000}});
  // Changes the name, category and life along with the salvage value, so a refused update that had
  // saved some of the fields would show in the comparison with the original record.
  auto update = [&](Json salvage) {
    return b.app.call("update_fixed_asset", {{"input",
                                              {{"id", asset["id"]},
                                               {"name", "Mobil Box"},
                                               {"category", "vehicle"},
                                               {"useful_life_months", 60},
                                               {"salvage_value", salvage}}}});
  };
  // The input carries no cost, so the limit must come from the stored asset, 12000000.
  auto refused = update(12000001);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "Nilai residu tidak valid: Rp 12.000.001 melebihi nilai perolehan Rp 12.000.000");
  EXPECT_EQ(b.find(asset["id"])["asset"], asset) << "a refused update changes nothing";
  EXPECT_TRUE(update(12000000).ok);
  // With the salvage value equal to the cost the base is 0, and so is the monthly amount over 60
  // months.
  EXPECT_EQ(b.find(asset["id"])["monthly_depreciation"].get<double>(), 0);
}

TEST(UpdateFixedAsset, ReplacesTheEditableFieldsOnly) {
  Books b;
  const auto fixed = b.create_ok("Mesin", 12000000, 48, {{"salvage_value", 1000000}, {"notes", "lama"}});
  const auto rent = b.create_ok("Sewa", 12000000, 12, {{"asset_type", "prepaid"}});
  // The clock moves on after the creations, otherwise the new update time could not be told from
  // the old one.
  b.app.set_now(parse_utc("2025-04-01T09:00:00"));

  // The salvage value and the notes are left out on purpose. An update replaces the full set of
  // editable fields, so a caller that wants to keep these must send them again.
  EXPECT_TRUE(b.app.ok("update_fixed_asset", {{"input",
                                               {{"id", fixed["id"]},
                                                {"name", "Mesin Jahit"},
                                                {"category", "other"},
                                                {"useful_life_months", 24}}}})
                  .is_null());
  auto updated = b.find(fixed["id"])["asset"];
  EXPECT_EQ(updated["name"], "Mesin Jahit");
  EXPECT_EQ(updated["category"], "other");
  EXPECT_EQ(updated["useful_life_months"], 24);
  EXPECT_EQ(updated["salvage_value"].get<double>(), 0) << "an absent salvage value stores 0";
  EXPECT_TRUE(updated["notes"].is_null()) << "absent notes clear the old ones";
  // These fields are not in the input and must survive: the cost and acquisition date carry the
  // depreciation already posted, and the code and creation time identify the record.
  for (const char* kept : {"asset_code", "acquisition_date", "acquisition_cost", "created_at", "status"}) {
    EXPECT_EQ(updated[kept], fixed[kept]) << kept;
  }
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM fixed_assets WHERE id = '" + fixed["id"].get<std::string>() +
                    "' AND updated_at = '2025-04-01T09:00:00+00:00'"),
            1);

  // The input does not say that the asset is prepaid, so the update has to look at the stored type
  // to drop the 300000.
  b.app.ok("update_fixed_asset", {{"input",
                                   {{"id", rent["id"]},
                                    {"name", "Sewa Ruko"},
                                    {"category", "rent"},
                                    {"useful_life_months", 12},
                                    {"salvage_value", 300000}}}});
  EXPECT_EQ(b.find(rent["id"])["asset"]["salvage_value"].get<double>(), 0) << "prepaid rent keeps no salvage";

  // An update that matches no row must be reported; without this check the caller would take a
  // stale id for a success.
  auto missing = b.app.call("update_fixed_asset",
                            {{"input", {{"id", "nope"}, {"name", "X"}, {"category", "x"}, {"useful_life_months", 1}}}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.text, "Aset tidak ditemukan");
}

TEST(ListFixedAssets, FiguresNewestFirstAndOnlyTheOrganisations) {
  Books b;
  const auto machine = b.create_ok("Mesin", 12000000, 48, {{"salvage_value", 2000000}});
  // The list is ordered by creation time, newest first, so each asset gets a day of its own to
  // make the order certain.
  b.app.set_now(parse_utc("2025-03-16T08:00:00"));
  const auto rent = b.create_ok("Sewa", 12000000, 12, {{"asset_type", "prepaid"}});
  b.app.set_now(parse_utc("2025-03-17T08:00:00"));
  // A life of 0 is no longer accepted, but an older row may hold one.
  const auto lifeless = b.create_ok("Tanpa Umur", 5000, 1);
  b.sql("UPDATE fixed_assets SET useful_life_months = 0 WHERE id = ?1", lifeless["id"].get<std::string>());
  // The schedule rows are written without journal entries. The list adds up the amounts of the
  // schedule and does not ask whether an entry stands behind them: 400000 + 225000 = 625000.
  b.exec("INSERT INTO asset_depreciation (id, asset_id, journal_entry_id, period_date, amount, created_at) VALUES "
         "('d1', '" +
         machine["id"].get<std::string>() + "', NULL, '2025-01-28', 400000, 't'), ('d2', '" +
         machine["id"].get<std::string>() + "', NULL, '2025-02-28', 225000, 't')");
  // This asset belongs to another organisation and must not appear, which is why the list below
  // has three items and not four.
  const auto other = b.app.create_org("Toko Lain");
  b.create({{"organization_id", other},
            {"name", "Milik Lain"},
            {"category", "other"},
            {"acquisition_date", "2025-01-01"},
            {"acquisition_cost", 5},
            {"useful_life_months", 1}});

  const auto list = b.list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["asset"]["id"], lifeless["id"]);
  EXPECT_EQ(list[1]["asset"]["id"], rent["id"]);
  EXPECT_EQ(list[2]["asset"]["id"], machine["id"]);

  const auto& m = list[2];
  // Collects the keys in the order of the reply and compares them with the expected order, so
  // moving a field fails as much as dropping one.
  EXPECT_EQ(std::vector<std::string>({"asset", "total_depreciation", "book_value", "monthly_depreciation"}),
            [&] {
              std::vector<std::string> keys;
              for (const auto& [key, value] : m.items()) keys.push_back(key);
              return keys;
            }());
  // The listed figure is the plain quotient, 10000000 / 48 = 208333.33..., not rounded to sen as
  // posted amounts are. Hence the comparison that allows for the last bits of a double.
  EXPECT_DOUBLE_EQ(m["monthly_depreciation"].get<double>(), 10000000.0 / 48);
  EXPECT_EQ(m["total_depreciation"].get<double>(), 625000);
  // The book value is the cost less the depreciation so far, 12000000 - 625000; the salvage value
  // of 2000000 is not taken off.
  EXPECT_EQ(m["book_value"].get<double>(), 11375000) << "the salvage value stays in the book value";
  EXPECT_EQ(list[1]["monthly_depreciation"].get<double>(), 1000000);
  EXPECT_EQ(list[1]["book_value"].get<double>(), 12000000);
  EXPECT_EQ(list[0]["monthly_depreciation"].get<double>(), 0) << "a life of 0 has no monthly amount";

  EXPECT_EQ(b.app.ok("list_fixed_assets", {{"organizationId", "none"}}), Json::array());
}

TEST(DeleteFixedAsset, RemovesEntriesLinesScheduleAndAssetAndLeavesTheRest) {
  Books b;
  const auto asset = b.create_ok("Mesin", 1200000, 12);
  const auto id = asset["id"].get<std::string>();
  const auto kept = b.create_ok("Lain", 1200000, 12);
  // Three months are due, January to March, so each of the two assets gets three entries.
  ASSERT_TRUE(b.run("2025-04-01").ok);
  b.close("2025-02-01", "2025-02-28", "open");  // an open period does not block
  // An entry of the bill the asset came from is not the asset's.
  {
    // The handle holds the lock on the database, so it lives in a block of its own and is released
    // before the commands that follow need the database.
    auto db = b.app.db().lock();
    ASSERT_TRUE(db.ok());
    std::string cash_id, fixed_id;
    auto ids = db->conn().query("SELECT code, id FROM accounts WHERE organization_id = ?1", b.org);
    while (*ids->step()) {
      if (ids->text_or_empty(0) == "1-1000") cash_id = ids->text_or_empty(1);
      if (ids->text_or_empty(0) == "1-7000") fixed_id = ids->text_or_empty(1);
    }
    // The entry carries the asset's id as its source but "bill" as its source type. A deletion
    // that matched on the id alone would take the purchase out of the books too.
    ASSERT_TRUE(ledger::post_entry(*db, {b.org, "2025-01-15", "Pembelian", "bill", id,
                                         {{fixed_id, 1200000, 0, std::nullopt}, {cash_id, 0, 1200000, std::nullopt}}}));
  }
  // Three depreciation entries and the one of the bill make 4, with two lines each 8, then three
  // schedule rows and the asset, 16 in all.
  ASSERT_EQ(b.asset_rows(id), 4 + 8 + 3 + 1);  // entries, lines, schedule rows, asset
  const auto others_before = b.asset_rows(kept["id"]);

  EXPECT_TRUE(b.app.ok("delete_fixed_asset", {{"assetId", id}}).is_null());
  // One entry and its two lines stay.
  EXPECT_EQ(b.asset_rows(id), 1 + 2) << "only the bill's entry and lines remain";
  EXPECT_EQ(b.asset_rows(kept["id"]), others_before);
  // Looks for entries whose debits and credits differ, as would happen if the deletion took one
  // line of an entry and left the other.
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM (SELECT 1 FROM journal_lines GROUP BY journal_entry_id "
                    "HAVING ABS(SUM(debit_amount) - SUM(credit_amount)) > 0.001)"),
            0);
  EXPECT_EQ(b.count("SELECT COUNT(*) FROM audit_log WHERE action = 'delete' AND entity_type = 'fixed_asset' AND "
                    "entity_id = '" +
                    id + "' AND description = 'Hapus aset + reversal jurnal penyusutan'"),
            1);
}

TEST(DeleteFixedAsset, RefusesWhileAnEntryLiesInAClosedPeriod) {
  struct Case {
    const char* what;
    const char* start;
    const char* end;
    bool refused;
  };
  // The asset's entries fall on 2025-01-28 and 2025-02-28.
  const std::vector<Case> cases = {
      {"entry on the period's first day", "2025-02-28", "2025-03-31", true},
      {"entry on the period's last day", "2025-01-01", "2025-01-28", true},
      {"an annual period too", "2024-06-01", "2025-05-31", true},
      {"period after the entries", "2025-03-01", "2025-03-31", false},
  };
  for (const auto& c : cases) {
    Books b;
    const auto id = b.create_ok("Mesin", 1200000, 12)["id"].get<std::string>();
    ASSERT_TRUE(b.run("2025-03-10").ok);
    // Closed only after the run; in the other order the run would have written placeholders, and
    // there would be no entry to protect.
    b.close(c.start, c.end);
    const auto before = b.asset_rows(id);
    auto out = b.app.call("delete_fixed_asset", {{"assetId", id}});
    EXPECT_EQ(out.ok, !c.refused) << c.what;
    if (c.refused) {
      EXPECT_EQ(out.text,
                "Aset ini memiliki jurnal penyusutan pada periode yang sudah ditutup. Buka periode tersebut dulu "
                "sebelum menghapus.")
          << c.what;
      EXPECT_EQ(b.asset_rows(id), before) << c.what;
      EXPECT_EQ(b.audit_rows("delete"), 0) << c.what;
    } else {
      // No row of any of the four kinds may remain, the asset itself included.
      EXPECT_EQ(b.asset_rows(id), 0) << c.what;
    }
  }
}

TEST(DeleteFixedAsset, APlaceholderOfAClosedMonthDoesNotBlock) {
  Books b;
  const auto id = b.create_ok("Mesin", 1200000, 12, {{"acquisition_date", "2025-03-02"}})["id"].get<std::string>();
  // March is closed before the run, so the one month that is due gets a schedule row without an
  // entry. The deletion looks for entries in closed periods and finds none, so it goes through and
  // takes the placeholder with it.
  b.close("2025-03-01", "2025-03-31");
  // The text is the raw JSON reply, so the quotes around the sentence belong to it.
  ASSERT_EQ(b.run("2025-04-05").text, "\"0 jurnal penyusutan berhasil dibuat.\"");
  ASSERT_EQ(b.count("SELECT COUNT(*) FROM asset_depreciation WHERE asset_id = '" + id + "'"), 1);
  ASSERT_TRUE(b.app.call("delete_fixed_asset", {{"assetId", id}}).ok);
  EXPECT_EQ(b.asset_rows(id), 0);
}

TEST(DeleteFixedAsset, AFailedDeletionUndoesEverything) {
  Books b;
  const auto id = b.create_ok("Mesin", 1200000, 12)["id"].get<std::string>();
  ASSERT_TRUE(b.run("2025-03-10").ok);
  // Something else still refers to one of the asset's entries.
  b.exec("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status, "
         "closing_journal_entry_id) SELECT 'ref', '" +
         b.org + "', 'annual', '2030-01-01', '2030-12-31', 'open', id FROM journal_entries WHERE source_id = '" + id +
         "' LIMIT 1");
  const auto before = b.asset_rows(id);
  auto out = b.app.call("delete_fixed_asset", {{"assetId", id}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "FOREIGN KEY constraint failed");
  // Whatever was deleted before the failure must be back, so the lines, entries, schedule and
  // asset have to go in a single transaction, with the audit row inside it.
  EXPECT_EQ(b.asset_rows(id), before);
  EXPECT_EQ(b.audit_rows("delete"), 0);

  auto missing = b.app.call("delete_fixed_asset", {{"assetId", "nope"}});
  EXPECT_EQ(missing.text, "Aset tidak ditemukan");
}

TEST(ListAssetDepreciation, MonthsInDateOrderWithPlaceholders) {
  Books b;
  const auto id = b.create_ok("Mesin", 1200000, 12)["id"].get<std::string>();
  // February is closed before the run, so its row has an amount of 0 and is marked as not posted,
  // while January and March get 1200000 / 12 = 100000 each.
  b.close("2025-02-01", "2025-02-28");
  ASSERT_TRUE(b.run("2025-04-01").ok);
  EXPECT_EQ(b.app.ok("list_asset_depreciation", {{"assetId", id}}).dump(),
            R"([{"period_date":"2025-01-28","amount":100000.0,"posted":true},)"
            R"({"period_date":"2025-02-28","amount":0.0,"posted":false},)"
            R"({"period_date":"2025-03-28","amount":100000.0,"posted":true}])");
  // An unknown asset gives an empty list here, unlike updating or deleting one, which report it as
  // not found.
  EXPECT_EQ(b.app.ok("list_asset_depreciation", {{"assetId", "nope"}}), Json::array());
}

TEST(ListBillsNeedingAmortization, AssetBillsOfThePeriodWithoutAnAsset) {
  Books b;
  const auto other = b.app.create_org("Toko Lain");
  b.exec("INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) VALUES ('s', '" +
         b.org + "', 'Pemasok', 'supplier', 't', 't')");
  // Inserts a bill directly. The id also forms the bill number, and the date is used as the due
  // date too, since only the bill's own date matters to the list.
  auto bill = [&](const std::string& id, const std::string& date, const std::string& category,
                  const std::string& status = "unpaid") {
    b.exec("INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
           "category, created_at, updated_at) VALUES ('" +
           id + "', '" + b.org + "', 'BILL-" + id + "', 's', '" + date + "', '" + date + "', '" + status +
           "', 24000000, '" + category + "', 't', 't')");
  };
  // The bills are added out of date order so that the expected order shows a sort by date. The
  // first and last day of March are included, the payment status makes no difference, and of the
  // categories only rent_asset and fixed_asset qualify.
  bill("rent-end", "2025-03-31", "rent_asset", "paid");
  bill("fixed", "2025-03-10", "fixed_asset", "partial");
  bill("rent-start", "2025-03-01", "rent_asset");
  bill("after", "2025-04-01", "rent_asset");
  bill("stock", "2025-03-05", "inventory");
  bill("expense", "2025-03-05", "expense");
  bill("foreign-asset", "2025-03-20", "fixed_asset");
  // An asset of another organisation names one of this organisation's bills. That must not count
  // as handled, so the bill stays on the list.
  b.create({{"organization_id", other},
            {"name", "Milik Lain"},
            {"category", "other"},
            {"acquisition_date", "2025-03-20"},
            {"acquisition_cost", 5},
            {"useful_life_months", 1},
            {"source_bill_id", "foreign-asset"}});

  // Asks again on each call, because the list is compared before the asset exists, after its run
  // and after its deletion.
  auto listed = [&] {
    std::vector<std::string> ids;
    for (const auto& row : b.app.ok("list_bills_needing_amortization",
                                    {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}})) {
      ids.push_back(row["bill_id"].get<std::string>());
    }
    return ids;
  };
  EXPECT_EQ(listed(), std::vector<std::string>({"rent-start", "fixed", "foreign-asset", "rent-end"}));
  // A period of a single day finds the bill of that day, and the dump pins the fields and their
  // order.
  EXPECT_EQ(b.app
                .ok("list_bills_needing_amortization",
                    {{"organizationId", b.org}, {"periodStart", "2025-03-10"}, {"periodEnd", "2025-03-10"}})
                .dump(),
            R"([{"bill_id":"fixed","bill_number":"BILL-fixed","date":"2025-03-10","category":"fixed_asset",)"
            R"("total_amount":24000000.0}])");

  // An asset naming the bill takes it off the list, also once fully depreciated.
  const auto asset = b.create_ok("Sewa", 24000000, 1,
                                 {{"asset_type", "prepaid"}, {"acquisition_date", "2025-03-01"},
                                  {"source_bill_id", "rent-start"}});
  ASSERT_EQ(b.run("2025-05-01").text, "\"1 jurnal penyusutan berhasil dibuat.\"");
  ASSERT_EQ(b.find(asset["id"])["asset"]["status"], "fully_depreciated");
  EXPECT_EQ(listed(), std::vector<std::string>({"fixed", "foreign-asset", "rent-end"}));
  b.app.ok("delete_fixed_asset", {{"assetId", asset["id"]}});
  // The list depends on the assets that exist now and not on a mark on the bill, so deleting the
  // asset brings its bill back to the same place.
  EXPECT_EQ(listed(), std::vector<std::string>({"rent-start", "fixed", "foreign-asset", "rent-end"}));
}

}  // namespace
}  // namespace bukira
