// Why a pulled record waits, in the words the user reads in the settings:
// the record by what they see of it (its number or name), the reason in
// Indonesian, never an id nor the engine's own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/json.h"
#include "support/installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::Installation;

Json record(const std::string& type, const std::string& id, const std::string& action, Json data) {
  return {{"entity_type", type}, {"entity_id", id}, {"action", action}, {"data", std::move(data)}, {"timestamp", "t"}};
}

TEST(WaitingReason, NamesTheRecordAsTheUserSeesItInTheirWords) {
  Installation book{"2025-03-15T08:00:00"};
  const std::string budi = book.contact("Pak Budi");
  const std::string invoice = book.document("invoice", budi, 30000)["id"].get<std::string>();
  const std::string invoice_entry =
      book.app.texts("SELECT journal_entry_id FROM invoices WHERE id = '" + invoice + "'").at(0);
  const std::string product = book.app
                                  .ok("create_product", {{"input",
                                                          {{"organization_id", book.org},
                                                           {"name", "Kopi Bubuk"},
                                                           {"unit", "pcs"},
                                                           {"initial_quantity", 4},
                                                           {"initial_cost", 5000}}}})["id"]
                                  .get<std::string>();
  // A rule of another tool that the engine enforces and no check here foresees.
  {
    auto db = book.app.db().lock();
    ASSERT_TRUE(
        db->conn().execute_batch("CREATE TRIGGER no_ani BEFORE INSERT ON contacts WHEN NEW.name = 'Ani' "
                                 "BEGIN SELECT RAISE(ABORT, 'no Ani here'); END"));
  }

  const Json document = {{"date", "2025-03-10"},
                         {"due_date", "2025-04-09"},
                         {"status", "unpaid"},
                         {"total_amount", 50000},
                         {"contact_id", budi}};
  auto with = [](Json data, const Json& changes) {
    data.update(changes);
    return data;
  };
  auto line = [&](const std::string& id, const std::string& account, const char* code, double debit, double credit) {
    Json l = {{"id", id}, {"account_id", account}, {"debit_amount", debit}, {"credit_amount", credit}};
    if (code) l["account_code"] = code;
    return l;
  };
  const Json entry = {{"date", "2025-03-12"}, {"is_posted", 1}};
  const std::string cash = book.account("1-1000");
  struct Case {
    const char* name;
    Json record;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"an invoice before its contact",
       record("invoice", "faktur-lain", "create",
              with(document, {{"invoice_number", "INV-0009"}, {"contact_id", "kontak-baru"}})),
       "Faktur INV-0009: kontaknya belum ada di buku ini"},
      {"a bill before its entry",
       record("bill", "tagihan-lain", "create",
              with(document, {{"bill_number", "BILL-0004"}, {"journal_entry_id", "jurnal-lain"}})),
       "Tagihan BILL-0004: jurnalnya belum ada di buku ini"},
      {"an entry before an account of its lines",
       record("journal_entry", "entri-lain", "create",
              with(entry, {{"entry_number", 12},
                           {"description", "Faktur INV-0003"},
                           {"lines", Json::array({line("l-1", "akun-lain", "6-9999", 100, 0),
                                                  line("l-2", cash, "1-1000", 0, 100)})}})),
       "Jurnal #12 (Faktur INV-0003): akun 6-9999 yang dipakai barisnya belum ada di buku ini"},
      {"a line with a debit and a credit",
       record("journal_entry", "entri-setor", "create",
              with(entry, {{"entry_number", 13},
                           {"description", "Setoran"},
                           {"lines", Json::array({line("l-3", cash, nullptr, 100, 100)})}})),
       "Jurnal #13 (Setoran): baris jurnal tidak boleh berisi debit dan kredit sekaligus"},
      {"a contact type of another language",
       record("contact", "kontak-x", "create", {{"name", "Bu Sari"}, {"contact_type", "pelanggan"}}),
       "Kontak Bu Sari: jenis kontak tidak valid: pelanggan"},
      {"an account type of another language",
       record("account", "akun-x", "create", {{"code", "6-1000"}, {"name", "Beban Parkir"}, {"account_type", "beban"}}),
       "Akun 6-1000 Beban Parkir: jenis akun tidak valid: beban"},
      {"an account before its parent",
       record("account", "akun-y", "create",
              {{"code", "6-2000"}, {"name", "Beban Bensin"}, {"account_type", "expense"}, {"parent_id", "induk"}}),
       "Akun 6-2000 Beban Bensin: akun induknya belum ada di buku ini"},
      {"a cost below zero over a stored product", record("product", product, "update", {{"average_cost", -5}}),
       "Produk Kopi Bubuk: jumlah tidak valid: -5"},
      {"a status of another language",
       record("invoice", "faktur-lunas", "create",
              with(document, {{"invoice_number", "INV-0010"}, {"status", "lunas"}})),
       "Faktur INV-0010: status tidak valid: lunas"},
      {"a delete of an invoice with lines", record("invoice", invoice, "delete", Json::object()),
       "Faktur INV-0001 tidak dapat dihapus karena masih dipakai data lain di buku ini"},
      {"a delete of an invoice's entry", record("journal_entry", invoice_entry, "delete", Json::object()),
       "Jurnal #1 (Faktur INV-0001) tidak dapat dihapus karena masih dipakai data lain di buku ini"},
      {"what the engine refuses for a cause no check foresaw",
       record("contact", "kontak-ani", "create", {{"name", "Ani"}, {"contact_type", "customer"}}),
       "Kontak Ani tidak dapat disimpan: datanya tidak lengkap atau tidak valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string type = c.record["entity_type"].get<std::string>();
    const std::string id = c.record["entity_id"].get<std::string>();
    const Json result = book.apply(Json::array({c.record}));
    EXPECT_EQ(result["errors"], Json::array({type + "/" + id + ": " + c.reason}));
    EXPECT_EQ(book.app.texts("SELECT reason FROM pending_remote_changes WHERE entity_type = '" + type +
                             "' AND entity_id = '" + id + "'"),
              std::vector<std::string>{c.reason});
  }
  const Json waiting = book.waiting();
  EXPECT_EQ(waiting["count"], cases.size());
  EXPECT_EQ(waiting["first_reason"], cases.front().reason);
}

}  // namespace
}  // namespace bukira
