// One number for one document and one entry on every installation: the
// cloud's order settles them, whichever installation cycles first, and an
// installation whose own document had to take another number renames it in
// its entries and says so once.
#include "commands/sync/number_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/installations.h"
#include "support/queued_peers.h"

namespace bukira {
namespace {

using command::Json;
using testing::Cloud;
using testing::Installation;
using testing::TestApp;

std::string id_of(const Json& row) {
  return row["id"].get<std::string>();
}

// One shop of several installations: the first keeps the books and carries
// them up, the others take the organisation over from the cloud.
struct Shop {
  Cloud cloud;
  std::vector<std::unique_ptr<Installation>> sides;
  std::string customer;
  std::string supplier;

  explicit Shop(size_t installations) {
    for (size_t i = 0; i < installations; ++i) {
      sides.push_back(std::make_unique<Installation>("2025-03-15T0" + std::to_string(8 + i) + ":00:00"));
    }
    customer = sides[0]->contact("Pak Budi");
    supplier = sides[0]->contact("CV Pemasok", "supplier");
    EXPECT_EQ(cloud.cycle(*sides[0])["errors"], Json::array());
    for (size_t i = 1; i < installations; ++i) EXPECT_EQ(cloud.pull(*sides[i])["errors"], Json::array());
  }

  Installation& operator[](size_t i) { return *sides[i]; }

  // What every installation must agree on: each document's and entry's
  // number, and the descriptions of entries and lines.
  static std::map<std::string, std::string> numbers(Installation& side) {
    auto rows = side.rows("SELECT id || '|' || invoice_number FROM invoices");
    rows.merge(side.rows("SELECT id || '|' || bill_number FROM bills"));
    rows.merge(side.rows(
        "SELECT id || '|' || entry_number || ' ' || description || (SELECT ' ' || GROUP_CONCAT(COALESCE(description, "
        "'-'), ',') FROM journal_lines WHERE journal_entry_id = e.id) FROM journal_entries e"));
    return rows;
  }
};

// The renumbering notices the installation lists: "title|message".
std::vector<std::string> renumber_notices(Installation& side) {
  std::vector<std::string> out;
  for (const auto& n : side.app.ok("get_notifications", {{"organizationId", side.org}})) {
    if (n["notification_type"] == "document_renumbered") {
      out.push_back(n["title"].get<std::string>() + "|" + n["message"].get<std::string>());
    }
  }
  return out;
}

// Two and three installations each save an invoice, a bill and an entry
// between the same cycles, all under the same numbers; whatever order they
// then cycle in, every installation ends with the same numbers and
// descriptions, no number twice, and the first to reach the cloud keeps its
// numbers.
TEST(NumberClaims, EveryInstallationEndsWithTheSameNumbersWhateverOrderTheyCycleIn) {
  struct Case {
    const char* name;
    size_t installations;
    std::vector<size_t> order;
  };
  const Case cases[] = {
      {"two, the first first", 2, {0, 1}}, {"two, the second first", 2, {1, 0}},    {"three in turn", 3, {0, 1, 2}},
      {"three backwards", 3, {2, 1, 0}},   {"three, the last first", 3, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop(c.installations);
    std::vector<std::string> invoices;
    for (size_t i = 0; i < c.installations; ++i) {
      invoices.push_back(id_of(shop[i].document("invoice", shop.customer, 5000.0 * static_cast<double>(i + 1))));
      shop[i].document("bill", shop.supplier, 1000.0 * static_cast<double>(i + 1));
      shop[i].entry("Kas harian", "1-1000", "4-2000", 300.0 * static_cast<double>(i + 1));
    }
    EXPECT_EQ(shop[c.installations - 1].app.texts("SELECT invoice_number FROM invoices"),
              std::vector<std::string>{"INV-0001"})
        << "each numbered its own from its own book";

    for (int round = 0; round < 2; ++round) {
      for (size_t i : c.order) EXPECT_EQ(shop.cloud.cycle(shop[i])["errors"], Json::array());
    }

    const auto agreed = Shop::numbers(shop[0]);
    for (size_t i = 1; i < c.installations; ++i) EXPECT_EQ(Shop::numbers(shop[i]), agreed) << "installation " << i;
    for (size_t i = 0; i < c.installations; ++i) {
      Installation& side = shop[i];
      EXPECT_EQ(side.app.count("SELECT COUNT(DISTINCT invoice_number) FROM invoices"), c.installations);
      EXPECT_EQ(side.app.count("SELECT COUNT(DISTINCT bill_number) FROM bills"), c.installations);
      EXPECT_EQ(side.app.count("SELECT COUNT(*) FROM invoices i JOIN journal_entries e ON e.id = i.journal_entry_id "
                               "WHERE e.description = 'Faktur ' || i.invoice_number"),
                c.installations);
      EXPECT_EQ(side.app.count("SELECT COUNT(*) FROM bills b JOIN journal_entries e ON e.id = b.journal_entry_id "
                               "WHERE e.description = 'Pembelian ' || b.bill_number"),
                c.installations);
    }
    EXPECT_EQ(shop[0].app.texts("SELECT invoice_number FROM invoices WHERE id = '" + invoices[c.order.front()] + "'"),
              std::vector<std::string>{"INV-0001"});
  }
}

// An invoice that reaches the cloud before its contact waits on the second
// installation, yet claims its number at its place: an invoice saved there
// meanwhile under the same number moves aside once the first goes in, and
// keeps the number it moved to when its own record comes back. A third
// installation taking the shop over later reads the same.
TEST(NumberClaims, AWaitingRecordClaimsAtItsPlaceInTheCloudsOrder) {
  Shop shop(2);
  Installation& a = shop[0];
  Installation& b = shop[1];
  const std::string newcomer = a.contact("CV Baru");
  const std::string waits = id_of(a.document("invoice", newcomer, 9000));
  Json without_contact = Json::array();
  Json contact_record;
  for (const auto& r : a.everything()) {
    if (r["entity_id"] == newcomer) contact_record = r;
    if (r["entity_type"] == "journal_entry" || r["entity_id"] == waits) without_contact.push_back(r);
  }
  shop.cloud.push(without_contact);
  const Json first = shop.cloud.pull(b);
  EXPECT_EQ(first["waiting"], 1);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoices"), 0);

  // Saved while the other waits: the book holds no invoice, so INV-0001.
  const std::string saved = id_of(b.document("invoice", shop.customer, 7000));
  EXPECT_EQ(b.app.texts("SELECT invoice_number FROM invoices"), std::vector<std::string>{"INV-0001"});

  shop.cloud.push(Json::array({contact_record}));
  const Json second = shop.cloud.cycle(b);
  EXPECT_EQ(second["errors"], Json::array());
  EXPECT_EQ(second["waiting"], 0);
  const std::map<std::string, std::string> expected{{waits, "INV-0001"}, {saved, "INV-0002"}};
  EXPECT_EQ(b.rows("SELECT id || '|' || invoice_number FROM invoices"), expected);
  EXPECT_EQ(renumber_notices(b),
            std::vector<std::string>{"Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 7000) kini bernomor "
                                     "INV-0002 karena nomor INV-0001 sudah dipakai di perangkat lain."});

  EXPECT_EQ(shop.cloud.cycle(a)["errors"], Json::array());
  EXPECT_EQ(a.rows("SELECT id || '|' || invoice_number FROM invoices"), expected);
  EXPECT_EQ(renumber_notices(a), std::vector<std::string>{}) << "its own invoice kept its number";

  Installation c{"2025-03-16T08:00:00"};
  EXPECT_EQ(shop.cloud.pull(c)["errors"], Json::array());
  EXPECT_EQ(Shop::numbers(c), Shop::numbers(a));
  EXPECT_EQ(Shop::numbers(b), Shop::numbers(a));
}

// The second installation's invoice, paid in two steps with the first step
// voided, and its bill take other numbers there: every entry of each (the
// document's, its payments', the void and its reversal) and their lines name
// the new number, on both installations; each document leaves one notice,
// not one more when the same records come again, and entries none.
TEST(NumberClaims, AMovedDocumentIsRenamedInItsEntriesAndNoticedOnce) {
  Shop shop(2);
  Installation& a = shop[0];
  Installation& b = shop[1];
  a.document("invoice", shop.customer, 4000);
  a.document("bill", shop.supplier, 3000);
  const std::string invoice = id_of(b.document("invoice", shop.customer, 5000));
  const std::string bill = id_of(b.document("bill", shop.supplier, 8000));
  b.pay("invoice", invoice, 2000, "2025-03-11");
  const std::string partial = b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'payment'").at(0);
  b.pay("invoice", invoice, 3000, "2025-03-12");
  b.app.ok("delete_journal_entry", {{"journalEntryId", partial}});
  const auto named = [&](Installation& side) {
    return side.app.texts(
        "SELECT e.description || ' /' || (SELECT GROUP_CONCAT(COALESCE(l.description, '-'), '/') FROM journal_lines "
        "l WHERE l.journal_entry_id = e.id) FROM journal_entries e WHERE e.source_id IN ('" +
        invoice + "', '" + bill + "', '" + partial + "') ORDER BY e.description");
  };
  const std::vector<std::string> before = named(b);

  for (Installation* side : {&a, &b, &a}) EXPECT_EQ(shop.cloud.cycle(*side)["errors"], Json::array());

  EXPECT_EQ(b.app.texts("SELECT invoice_number FROM invoices WHERE id = '" + invoice + "'"),
            std::vector<std::string>{"INV-0002"});
  EXPECT_EQ(b.app.texts("SELECT bill_number FROM bills WHERE id = '" + bill + "'"),
            std::vector<std::string>{"BILL-0002"});
  std::vector<std::string> renamed;
  for (const auto& text : before) {
    renamed.push_back(commands::remote_apply::name_document(
        commands::remote_apply::name_document(text, "INV-", "INV-0002"), "BILL-", "BILL-0002"));
  }
  std::sort(renamed.begin(), renamed.end());
  EXPECT_EQ(named(b), renamed);
  EXPECT_EQ(named(a), renamed);
  ASSERT_EQ(renamed.size(), 5u) << "the invoice's, the bill's, two payments' and a reversal";
  for (const auto& text : renamed) {
    EXPECT_TRUE(text.find("INV-0001") == std::string::npos && text.find("BILL-0001") == std::string::npos) << text;
  }
  EXPECT_EQ(Shop::numbers(a), Shop::numbers(b));

  const std::vector<std::string> notices{
      "Nomor tagihan berubah|Tagihan BILL-0001 dari CV Pemasok (Rp 8000) kini bernomor BILL-0002 karena nomor "
      "BILL-0001 sudah dipakai di perangkat lain.",
      "Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 5000) kini bernomor INV-0002 karena nomor INV-0001 "
      "sudah dipakai di perangkat lain."};
  auto sorted = [](std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(sorted(renumber_notices(b)), sorted(notices));
  const auto stored = b.app.texts("SELECT id FROM notifications ORDER BY id");
  EXPECT_EQ(stored.size(), 2u);
  shop.cloud.push(b.everything());
  shop.cloud.push(a.everything());
  EXPECT_EQ(shop.cloud.cycle(b)["errors"], Json::array());
  EXPECT_EQ(b.app.texts("SELECT id FROM notifications ORDER BY id"), stored);
  EXPECT_EQ(renumber_notices(a), std::vector<std::string>{});
}

// A file made before claims existed has its stored numbers claimed as they
// stand when it is next opened, once: a row saved afterwards holds its
// number only until its record comes back, while a pulled record under a
// migrated number takes the next.
TEST(NumberClaims, AnEarlierFilesNumbersAreClaimedAsTheyStand) {
  const std::filesystem::path dir = testing::make_temp_dir();
  const std::string org = "org-shared";
  const auto invoice = [&](TestApp& app, double amount) {
    return id_of(
        app.ok("create_invoice",
               {{"input",
                 {{"organization_id", org},
                  {"contact_id", app.texts("SELECT id FROM contacts").at(0)},
                  {"date", "2025-03-12"},
                  {"due_date", "2025-04-11"},
                  {"lines", Json::array({{{"description", "Barang"}, {"quantity", 1}, {"unit_price", amount}}})}}}}));
  };
  std::string stored;
  std::string saved_since;
  {
    TestApp earlier{TestApp::ExistingFolder{dir}, parse_utc("2025-03-15T08:00:00")};
    earlier.ok("create_organization", {{"input", {{"id", org}, {"name", "Toko Maju"}, {"business_type", "dagang"}}}});
    earlier.ok("create_contact",
               {{"input", {{"organization_id", org}, {"name", "Pak Budi"}, {"contact_type", "customer"}}}});
    stored = invoice(earlier, 5000);
    earlier.texts("DROP TABLE number_claims");
  }
  {
    TestApp reopened{TestApp::ExistingFolder{dir}, parse_utc("2025-03-16T08:00:00")};
    EXPECT_EQ(
        reopened.texts("SELECT kind || ' ' || id || ' ' || number FROM number_claims ORDER BY kind"),
        (std::vector<std::string>{"invoice " + stored + " INV-0001",
                                  "journal_entry " + reopened.texts("SELECT id FROM journal_entries").at(0) + " 1"}));
    saved_since = invoice(reopened, 3000);
  }
  TestApp again{TestApp::ExistingFolder{dir}, parse_utc("2025-03-17T08:00:00")};
  EXPECT_EQ(again.count("SELECT COUNT(*) FROM number_claims"), 2) << "the invoice saved since is not claimed";
  Json pulled;
  for (const auto& r : again.ok("export_all_for_sync", {{"organizationId", org}})) {
    if (r["entity_id"] == stored) pulled = r;
  }
  pulled["entity_id"] = "from-elsewhere";
  pulled["data"]["journal_entry_id"] = nullptr;
  pulled["data"]["payments"] = Json::array();
  EXPECT_EQ(again.ok("apply_remote_changes",
                     {{"organizationId", org}, {"input", {{"entities", Json::array({pulled})}}}})["errors"],
            Json::array());
  EXPECT_EQ(again.texts("SELECT id || ' ' || invoice_number FROM invoices ORDER BY invoice_number"),
            (std::vector<std::string>{stored + " INV-0001", "from-elsewhere INV-0002", saved_since + " INV-0003"}))
      << "the claimed one keeps its number; the one saved since moves aside";
  std::filesystem::remove_all(dir);
}

// Entries each installation posted under the same numbers between the same
// cycles: whichever reaches the cloud first keeps its numbers, and every entry
// of the other that moved is noticed there, once, with the number it left
// and who has it now (another installation, or an entry of its own that moved
// onto it). An invoice's entry moves unnoticed: the owner knows it by the
// invoice's number, which has its own notice.
TEST(NumberClaims, AnEntryThatMovesIsNoticedWhereItWasMade) {
  struct Case {
    const char* name;
    std::vector<size_t> order;
    std::vector<std::string> first;   // the notices of the first installation
    std::vector<std::string> second;  // and of the second
  };
  const Case cases[] = {
      {"the first reaches the cloud first",
       {0, 1},
       {},
       {"Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 7000) kini bernomor INV-0002 karena nomor "
        "INV-0001 sudah dipakai di perangkat lain.",
        "Nomor jurnal berubah|Jurnal #2 (Kas harian, Rp 300) kini bernomor #4 karena nomor #2 sudah dipakai di "
        "perangkat lain.",
        "Nomor jurnal berubah|Jurnal #3 (Sewa gudang, Rp 250000) kini bernomor #5 karena nomor #3 kini dipakai "
        "jurnal lain di perangkat ini."}},
      {"the second reaches the cloud first",
       {1, 0},
       {"Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 5000) kini bernomor INV-0002 karena nomor "
        "INV-0001 sudah dipakai di perangkat lain.",
        "Nomor jurnal berubah|Jurnal #1 (Kas harian, Rp 300) kini bernomor #4 karena nomor #1 sudah dipakai di "
        "perangkat lain."},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop(2);
    shop[0].entry("Kas harian", "1-1000", "4-2000", 300);
    shop[0].document("invoice", shop.customer, 5000);
    shop[1].document("invoice", shop.customer, 7000);
    shop[1].entry("Kas harian", "1-1000", "4-2000", 300);
    shop[1].entry("Sewa gudang", "5-1001", "1-1000", 250000);

    for (int round = 0; round < 2; ++round) {
      for (size_t i : c.order) EXPECT_EQ(shop.cloud.cycle(shop[i])["errors"], Json::array());
    }

    EXPECT_EQ(Shop::numbers(shop[0]), Shop::numbers(shop[1]));
    EXPECT_EQ(shop[0].trial_balance(), shop[1].trial_balance());
    for (size_t i : {0, 1}) EXPECT_EQ(shop[i].waiting()["count"], 0);
    auto sorted = [](std::vector<std::string> list) {
      std::sort(list.begin(), list.end());
      return list;
    };
    EXPECT_EQ(sorted(renumber_notices(shop[0])), sorted(c.first));
    EXPECT_EQ(sorted(renumber_notices(shop[1])), sorted(c.second));
  }
}

// A reset of all data keeps the claims: the documents and entries they number
// live on in the cloud and on the other installation. A new invoice saved
// after it under a number this book used before moves past every claimed
// number, the same on both installations, and its notice says this book used
// the number, not another installation; one saved on the other installation
// meanwhile is told the truth as before.
TEST(NumberClaims, AfterAResetANumberThisBookUsedIsToldAsItsOwn) {
  const std::string before = " karena nomor INV-0001 sudah pernah dipakai di perangkat ini sebelum datanya dihapus.";
  struct Case {
    const char* name;
    const char* order;
    std::string reset_side;  // its new invoice's number, and its notice
    std::vector<std::string> other_side;
  };
  const Case cases[] = {
      {"the reset installation reaches the cloud first",
       "AB",
       "INV-0003|Nomor faktur berubah: Faktur INV-0001 untuk Bu Sari (Rp 4000) kini bernomor INV-0003" + before,
       {"Nomor faktur berubah: Faktur INV-0003 untuk Toko Uji (Rp 6000) kini bernomor INV-0004 karena nomor "
        "INV-0003 sudah dipakai di perangkat lain."}},
      {"the other reaches the cloud first",
       "BA",
       "INV-0004|Nomor faktur berubah: Faktur INV-0001 untuk Bu Sari (Rp 4000) kini bernomor INV-0004" + before,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::queued::Peers p(2);
    testing::queued::Peer& reset = *p.peers[0];
    testing::queued::Peer& other = *p.peers[1];
    reset.invoice(p.budi, 1000);
    reset.invoice(p.budi, 2000);
    p.cycles("");

    reset.book.app.ok("reset_all_data");
    reset.books_wiped();
    const Json sari = reset.book.app.ok(
        "create_contact",
        {{"input", {{"organization_id", reset.book.org}, {"name", "Bu Sari"}, {"contact_type", "customer"}}}});
    reset.queue("contact", id_of(sari), "create", sari);
    const std::string fresh = reset.invoice(id_of(sari), 4000);
    // For a customer of its own: Pak Budi went with the reset, and nothing brings
    // him back to the reset book.
    const Json uji = other.book.app.ok(
        "create_contact",
        {{"input", {{"organization_id", other.book.org}, {"name", "Toko Uji"}, {"contact_type", "customer"}}}});
    other.queue("contact", id_of(uji), "create", uji);
    const std::string theirs = other.invoice(id_of(uji), 6000);
    EXPECT_EQ(reset.book.app.texts("SELECT invoice_number FROM invoices"), std::vector<std::string>{"INV-0001"});
    EXPECT_EQ(other.book.app.texts("SELECT invoice_number FROM invoices WHERE id = '" + theirs + "'"),
              std::vector<std::string>{"INV-0003"});

    p.cycles(c.order);

    const auto numbers = [&](Installation& side) {
      return side.app.texts("SELECT invoice_number FROM invoices WHERE id IN ('" + fresh + "', '" + theirs +
                            "') ORDER BY id = '" + fresh + "'");
    };
    EXPECT_EQ(numbers(reset.book), numbers(other.book));
    EXPECT_EQ(other.book.app.count("SELECT COUNT(DISTINCT invoice_number) FROM invoices"), 4);
    EXPECT_EQ(reset.book.waiting()["count"], 0);
    EXPECT_EQ(other.book.waiting()["count"], 0);
    const auto told = reset.notices("document_renumbered");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(numbers(reset.book).back() + "|" + told[0], c.reset_side);
    EXPECT_EQ(other.notices("document_renumbered"), c.other_side);
  }
}

// The demo business names its documents by numbers longer than the series'
// digits ("Terima sebagian INV-2025-001 (Rp 3000000)"): its own records
// pulled back, and those of an installation that took it over, leave every
// number and text as the demo wrote them, and tell nothing.
TEST(NumberClaims, TheDemosOwnRecordsPulledBackRenameNothing) {
  Installation demo{"2025-08-01T08:00:00"};
  demo.app.ok("seed_sample_data");
  const auto written = Shop::numbers(demo);
  std::string texts;
  for (const auto& [id, row] : written) texts += row + "\n";
  for (const char* text : {"Terima sebagian INV-2025-001 (Rp 3000000)", "Bayar sebagian BILL-2025-002"}) {
    EXPECT_NE(texts.find(text), std::string::npos) << text;
  }

  Cloud cloud;
  Installation other{"2025-08-01T09:00:00"};
  for (Installation* side : {&demo, &other, &demo, &other}) EXPECT_EQ(cloud.cycle(*side)["errors"], Json::array());
  for (Installation* side : {&demo, &other}) {
    EXPECT_EQ(Shop::numbers(*side), written);
    EXPECT_EQ(renumber_notices(*side), std::vector<std::string>{});
  }
}

TEST(NumberClaims, AnEntryNamesItsDocumentByTheNumberItHoldsHere) {
  struct Case {
    const char* text;
    const char* named;
  };
  const Case cases[] = {
      {"Faktur INV-0002", "Faktur INV-0003"},
      {"Terima sebagian INV-0002 (Rp 5000)", "Terima sebagian INV-0003 (Rp 5000)"},
      {"[KOREKSI] Pembatalan: Pelunasan INV-0002", "[KOREKSI] Pembatalan: Pelunasan INV-0003"},
      {"INV-0002 dan INV-10000", "INV-0003 dan INV-0003"},
      {"Faktur INV-0003", "Faktur INV-0003"},
      {"Pembelian BILL-0002", "Pembelian BILL-0002"},
      {"XINV-0002, INV-0002a, INV-, INV-x", "XINV-0002, INV-0002a, INV-, INV-x"},
      // A number is matched whole, never by the digits it begins with.
      {"Terima sebagian INV-0003-001 (Rp 3000000)", "Terima sebagian INV-0003 (Rp 3000000)"},
      {"Faktur INV-2025-001.", "Faktur INV-0003."},
      {"Pelunasan INV-2025/07/002, INV-0003-A", "Pelunasan INV-0003, INV-0003-A"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(commands::remote_apply::name_document(c.text, "INV-", "INV-0003"), c.named) << c.text;
  }
  EXPECT_EQ(commands::remote_apply::name_document("Terima sebagian INV-2025-001 (Rp 3000000)", "INV-", "INV-2025-001"),
            "Terima sebagian INV-2025-001 (Rp 3000000)")
      << "a number the document holds is left as it is";
}

}  // namespace
}  // namespace bukira
