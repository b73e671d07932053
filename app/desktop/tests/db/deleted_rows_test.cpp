// What a deletion leaves in the file: nothing of a row that never left this
// book, and of one another installation may hold only what a record from
// there may still need; a reset of all data leaves nothing of either.
#include "db/deleted_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reply/json.h"
#include "support/installations.h"
#include "support/queued_peers.h"

namespace bukira {
namespace {

using command::Json;
using testing::Installation;

// What the owner typed about Pak Budi beyond his name.
const std::vector<std::string> kPersonal{"budi.rahasia@contoh.id", "0812-5550-0001", "Jl. Melati Rahasia 7"};

std::string budi(Installation& book) {
  return book.app
      .ok("create_contact", {{"input",
                              {{"organization_id", book.org},
                               {"name", "Pak Budi"},
                               {"contact_type", "customer"},
                               {"email", kPersonal[0]},
                               {"phone", kPersonal[1]},
                               {"address", kPersonal[2]}}}})["id"]
      .get<std::string>();
}

// Whether any row of any table still holds what the owner typed about him.
bool holds_personal(Installation& book) {
  const std::string rows = book.app.fingerprint();
  for (const auto& text : kPersonal) {
    if (rows.find(text) != std::string::npos) return true;
  }
  return false;
}

// The record of the row as another installation pulls it.
Json record_of(Installation& book, const std::string& id) {
  for (const auto& r : book.everything()) {
    if (r["entity_id"] == id) return r;
  }
  return Json();
}

TEST(DeletedRows, ADeletedContactIsKeptOnlyWhileAnotherInstallationMayHoldIt) {
  struct Case {
    const char* name;
    // Makes Pak Budi in the book as the case says; his id.
    std::function<std::string(Installation&)> make;
    bool kept;
  };
  const std::vector<Case> cases{
      {"a book that never synchronised", budi, false},
      {"added after the books went to the cloud",
       [](Installation& book) {
         book.everything();
         return budi(book);
       },
       false},
      {"in the books that went to the cloud",
       [](Installation& book) {
         const std::string id = budi(book);
         book.everything();
         return id;
       },
       true},
      {"brought by a pulled record",
       [](Installation& book) {
         Installation elsewhere{"2025-03-15T07:00:00"};
         const Json record = record_of(elsewhere, budi(elsewhere));
         EXPECT_EQ(book.apply(Json::array({record}))["errors"], Json::array());
         return record["entity_id"].get<std::string>();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation book{"2025-03-15T08:00:00"};
    const std::string id = c.make(book);
    book.app.ok("delete_contact", {{"contactId", id}});

    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM contacts"), 0);
    EXPECT_EQ(book.app.texts("SELECT entity_id || ' ' || deleted_here FROM deleted_rows"),
              c.kept ? std::vector<std::string>{id + " 1"} : std::vector<std::string>{});
    EXPECT_EQ(holds_personal(book), c.kept);
    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM shared_rows WHERE entity_type = 'contact'"), 0)
        << "a deleted row is no longer held anywhere here";
  }
}

// Two installations: a contact added and deleted on one between two cycles
// never left it (the page's queue keeps only the deletion), and one that came
// from the other did. Whichever cycles first, both end with the same
// contacts, nothing waits, and only the shared one is kept, on the side that
// deleted it.
TEST(DeletedRows, OnTwoInstallationsOnlyWhatTheOtherMayHoldIsKept) {
  for (const char* order : {"AB", "BA"}) {
    SCOPED_TRACE(order);
    testing::queued::Peers p(2);
    testing::queued::Peer& deleting = *p.peers[0];
    testing::queued::Peer& other = *p.peers[1];
    const std::string own = budi(deleting.book);
    deleting.delete_contact(own);
    deleting.delete_contact(p.budi);
    p.cycles(order);

    for (testing::queued::Peer* peer : p.peers) {
      EXPECT_EQ(peer->book.app.count("SELECT COUNT(*) FROM contacts"), 0);
      EXPECT_EQ(peer->book.waiting()["count"], 0);
      EXPECT_FALSE(holds_personal(peer->book));
      EXPECT_EQ(peer->restored(), std::vector<std::string>{});
    }
    EXPECT_EQ(deleting.book.app.texts("SELECT entity_id || ' ' || deleted_here FROM deleted_rows"),
              std::vector<std::string>{p.budi + " 1"});
    EXPECT_EQ(other.book.app.texts("SELECT entity_id || ' ' || deleted_here FROM deleted_rows"),
              std::vector<std::string>{p.budi + " 0"})
        << "a third installation may still use him";
  }
}

// A product stays stored when removed: what is kept of it is only who
// removed it, and only when another installation may sell it meanwhile.
TEST(DeletedRows, ARemovedProductKeepsOnlyWhoRemovedIt) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "never left this book");
    Installation book{"2025-03-15T08:00:00"};
    const std::string kopi = book.product("Kopi Bubuk", 10, 5000);
    if (shared) book.everything();
    book.app.ok("delete_product", {{"productId", kopi}});
    EXPECT_EQ(book.app.texts("SELECT is_active || ' ' || quantity_on_hand FROM products"),
              std::vector<std::string>{"0 10.0"});
    EXPECT_EQ(book.app.texts("SELECT entity_type || ' ' || data || ' ' || deleted_here FROM deleted_rows"),
              shared ? std::vector<std::string>{"product {} 1"} : std::vector<std::string>{});
  }
}

// A reset of all data wipes what deletions kept with the rest, on a
// synchronised book too: a contact kept for another installation, one a
// pulled delete removed, a product removed here.
TEST(DeletedRows, AResetOfAllDataLeavesNoCopy) {
  Installation book{"2025-03-15T08:00:00"};
  const std::string deleted_here = budi(book);
  const std::string pulled_away = book.contact("Bu Sari");
  const std::string kopi = book.product("Kopi Bubuk", 10, 5000);
  book.everything();
  book.app.ok("delete_contact", {{"contactId", deleted_here}});
  book.app.ok("delete_product", {{"productId", kopi}});
  EXPECT_EQ(book.apply(Json::array({{{"entity_type", "contact"},
                                     {"entity_id", pulled_away},
                                     {"action", "delete"},
                                     {"data", Json::object()},
                                     {"timestamp", "t"}}}))["errors"],
            Json::array());
  ASSERT_EQ(book.app.count("SELECT COUNT(*) FROM deleted_rows"), 3);
  ASSERT_TRUE(holds_personal(book));

  EXPECT_EQ(book.app.ok("reset_all_data"),
            "Semua data transaksi berhasil dihapus. Organisasi dan daftar akun tetap tersimpan.");
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM deleted_rows"), 0);
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM shared_rows"), 0);
  EXPECT_FALSE(holds_personal(book));
}

}  // namespace
}  // namespace bukira
