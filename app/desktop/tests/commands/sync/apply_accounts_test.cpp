// A pulled account record never changes the code or the type of an account
// that posted lines hold, nor makes it inactive while its balance is not
// zero: the books keep reading those lines as they were posted, and the
// engine keeps finding the accounts it posts to by code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/json.h"
#include "support/installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::Installation;

Json account_record(const std::string& id, Json data) {
  return {{"entity_type", "account"},
          {"entity_id", id},
          {"action", "update"},
          {"data", std::move(data)},
          {"timestamp", "t"}};
}

TEST(PulledAccount, AnAccountThatPostedLinesHoldKeepsItsCodeAndTypeAndStaysActiveWhileItHasABalance) {
  Installation book{"2025-03-15T08:00:00"};
  book.entry("Setoran modal", "1-1000", "3-1000", 100000);
  // 5-1003 posted to and back again: lines, but no balance.
  book.entry("Beli ATK", "5-1003", "1-1000", 500);
  book.entry("Retur ATK", "1-1000", "5-1003", 500);
  book.app.ok(
      "create_account",
      {{"input",
        {{"organization_id", book.org}, {"code", "1-2100"}, {"name", "Kas Kecil"}, {"account_type", "asset"}}}});
  Json stored;
  for (const auto& r : book.everything()) {
    if (r["entity_type"] == "account") stored[r["data"]["code"].get<std::string>()] = r["data"];
  }
  auto changed = [&](const std::string& code, Json changes) {
    Json data = stored[code];
    data.update(changes);
    return data;
  };
  const std::string cash = book.account("1-1000");
  const std::string recast =
      "Akun 1-1000 Kas sudah dipakai jurnal: kode dan jenisnya tidak dapat diubah dari perangkat lain";
  struct Case {
    const char* name;
    Json record;
    std::string refusal;  // none: applied
  };
  // In this order: the refusals read the accounts as first stored.
  const std::vector<Case> cases{
      {"a new code", account_record(cash, changed("1-1000", {{"code", "5-9999"}})), recast},
      {"a new type", account_record(cash, changed("1-1000", {{"account_type", "expense"}})), recast},
      {"inactive with a balance", account_record(cash, changed("1-1000", {{"is_active", 0}})),
       "Akun 1-1000 Kas tidak dapat dinonaktifkan selama saldonya tidak nol"},
      {"another id under its code, with a new type",
       account_record("peer-cash", changed("1-1000", {{"account_type", "expense"}})), recast},
      {"a code another account holds", account_record(book.account("1-2100"), changed("1-2100", {{"code", "1-1000"}})),
       "Akun 1-2100 Kas Kecil: kode 1-1000 sudah dipakai akun Kas"},
      {"a new name", account_record(cash, changed("1-1000", {{"name", "Kas Toko"}})), ""},
      {"inactive without a balance", account_record(book.account("5-1003"), changed("5-1003", {{"is_active", 0}})), ""},
      {"a new code and type where no line posts",
       account_record(book.account("1-2100"), changed("1-2100", {{"code", "1-2200"}, {"account_type", "liability"}})),
       ""},
      {"another id under its code, as it stands", account_record("peer-kas", changed("1-1000", {{"name", "Kas Toko"}})),
       ""},
      // The record that took Kas away: the id that stands for it, recoded,
      // retyped and made inactive.
      {"through the id that stands for it",
       account_record("peer-kas",
                      changed("1-1000", {{"code", "5-9999"}, {"account_type", "expense"}, {"is_active", 0}})),
       "Akun 1-1000 Kas Toko sudah dipakai jurnal: kode dan jenisnya tidak dapat diubah dari perangkat lain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.record["entity_id"].get<std::string>();
    const Json result = book.apply(Json::array({c.record}));
    if (c.refusal.empty()) {
      EXPECT_EQ(result["errors"], Json::array());
    } else {
      EXPECT_EQ(result["errors"], Json::array({"account/" + id + ": " + c.refusal}));
      EXPECT_EQ(book.app.texts("SELECT reason FROM pending_remote_changes WHERE entity_id = '" + id + "'"),
                std::vector<std::string>{c.refusal})
          << "it waits";
    }
  }

  EXPECT_EQ(book.app.texts("SELECT code || ' ' || name || ' ' || account_type || ' ' || is_active FROM accounts "
                           "WHERE code IN ('1-1000', '1-2100', '1-2200', '5-1003', '5-9999') ORDER BY code"),
            (std::vector<std::string>{"1-1000 Kas Toko asset 1", "1-2200 Kas Kecil liability 1",
                                      "5-1003 Beban Perlengkapan expense 0"}));
  // The engine still finds its cash account: a paid expense posts.
  book.app.ok("create_expense", {{"input",
                                  {{"organization_id", book.org},
                                   {"date", "2025-03-14"},
                                   {"account_code", "5-1002"},
                                   {"description", "Bayar listrik"},
                                   {"amount", 25000},
                                   {"is_paid", true}}}});
  EXPECT_EQ(book.app.count("SELECT ROUND(SUM(debit_amount - credit_amount)) FROM journal_lines WHERE account_id = '" +
                           cash + "'"),
            75000);
}

}  // namespace
}  // namespace bukira
