/*
 * Drives the contact commands by name with JSON arguments, against a set of books that every test
 * builds for itself, and checks replies, lists and raw SQL rows. Contacts are created, listed with
 * what they owe and are owed, updated, deleted and imported from CSV text. Documents and payments
 * go in first wherever balances or refusals to delete depend on them. Refusal tests take a
 * fingerprint of the books beforehand and compare it afterwards, so the fingerprint must come
 * after all setup and before the refused call.
 */
#include "commands/sales/contacts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text_limits.h"
#include "support/texts.h"
#include "support/trade_books.h"

namespace bukira {
namespace {

using command::Json;
using testing::TradeBooks;

// Keeps the order of the list, so comparing the result with an expected vector checks the sorting
// as well as which contacts are there.
std::vector<std::string> names(const Json& contacts) {
  std::vector<std::string> out;
  for (const auto& c : contacts) out.push_back(c["name"].get<std::string>());
  return out;
}

TEST(ListContacts, FiltersByNameAndTypeInCharacterOrder) {
  TradeBooks b;
  // The names go in out of order, so the expected lists cannot come from insertion order.
  // Character order puts "AniXStore" before "Ani_Store", because 'X' is 0x58 and '_' is 0x5F, and
  // puts "budi jaya" last, because capitals precede small letters.
  b.contact("budi jaya", "customer");
  b.contact("Ani_Store", "supplier");
  b.contact("Cahaya", "both");
  b.contact("Budiman", "supplier");
  b.contact("AniXStore", "customer");
  // "Budi Lain" of type "both" would pass the search "budi" and each type filter below, so only
  // the organisation filter keeps it out of the results.
  const auto other = b.app.create_org("Lain");
  b.app.ok("create_contact", {{"input", {{"organization_id", other}, {"name", "Budi Lain"}, {"contact_type", "both"}}}});

  struct Case {
    const char* name;
    // Json rather than a string, because null and "" are different inputs here: for the type, null
    // means no filter while "" is a value that gets compared.
    Json search;
    Json type;
    std::vector<std::string> expected;
  };
  // A contact of type "both" passes whatever type is asked for. That is why "" and "Customer",
  // which equal no stored type, still return Cahaya: the type is compared exactly, while the
  // search ignores the case of ASCII letters.
  const std::vector<Case> cases = {
      {"everything", nullptr, nullptr, {"AniXStore", "Ani_Store", "Budiman", "Cahaya", "budi jaya"}},
      {"an empty search matches all", "", nullptr, {"AniXStore", "Ani_Store", "Budiman", "Cahaya", "budi jaya"}},
      {"ASCII letters in either case", "BUDI", nullptr, {"Budiman", "budi jaya"}},
      {"an underscore matches any one character", "ani_", nullptr, {"AniXStore", "Ani_Store"}},
      {"customers and both", nullptr, "customer", {"AniXStore", "Cahaya", "budi jaya"}},
      {"suppliers and both", nullptr, "supplier", {"Ani_Store", "Budiman", "Cahaya"}},
      {"both alone", nullptr, "both", {"Cahaya"}},
      {"an empty type", nullptr, "", {"Cahaya"}},
      {"a capital letter in the type", nullptr, "Customer", {"Cahaya"}},
      {"search and type together", "budi", "supplier", {"Budiman"}},
  };
  for (const auto& c : cases) {
    // The expectation below does not stop the loop, so a failure needs the case name to be
    // traceable.
    SCOPED_TRACE(c.name);
    auto list = b.app.ok("list_contacts", {{"organizationId", b.org}, {"search", c.search}, {"contactType", c.type}});
    EXPECT_EQ(names(list), c.expected);
  }
  // Leaving both filter keys out must act like passing null for them: the same five contacts.
  auto bare = b.app.ok("list_contacts", {{"organizationId", b.org}});
  EXPECT_EQ(bare.size(), 5u);
}

// A part-paid document showed its whole total: "Piutang Rp 256.000" where
// 156.000 was owed.
TEST(ListContacts, ShowsWhatOpenDocumentsStillOweAfterTheirPayments) {
  TradeBooks b;
  const auto customer = b.contact("Bu Sari", "customer");
  const auto idle = b.contact("Tanpa Dokumen", "supplier");
  // Makes a one-line invoice for the same customer and returns its id; quantity 1 makes the unit
  // price the total.
  auto invoice = [&](double total) {
    return b.invoice(customer, Json::array({TradeBooks::line("Jasa", 1, total)})).json()["id"].get<std::string>();
  };
  // Three states of an invoice: untouched, owing 1,500,000; part paid, owing 1,000,000 - 400,000 -
  // 150,000.5 = 449,999.5; and settled, owing nothing.
  invoice(1500000);
  const auto partial = invoice(1000000);
  const auto paid = invoice(700000);
  ASSERT_TRUE(b.pay_invoice(partial, 400000).ok);
  ASSERT_TRUE(b.pay_invoice(partial, 150000.5).ok);
  ASSERT_TRUE(b.pay_invoice(paid, 700000).ok);
  // The contact is a customer, yet gets a bill: the payable side follows the documents and not the
  // contact type. 300,000 less the 120,000 paid below leaves 180,000.
  const auto bill = b.bill(customer, Json::array({TradeBooks::line("Retur", 1, 300000)}), nullptr);
  ASSERT_TRUE(bill.ok) << bill.text;
  ASSERT_TRUE(b.pay_bill(bill.json()["id"].get<std::string>(), 120000).ok);
  // Made with the trailing true, this bill must add nothing to what is owed: the payable expected
  // below is 180,000, not 230,000.
  ASSERT_TRUE(b.bill(customer, Json::array({TradeBooks::line("Tunai", 1, 50000)}), nullptr, true).ok);

  auto list = b.app.ok("list_contacts", {{"organizationId", b.org}});
  ASSERT_EQ(list.size(), 2u);
  // "Bu Sari" sorts before "Tanpa Dokumen", so the indexes are fixed. The amounts compare exactly
  // because halves have an exact binary form.
  EXPECT_EQ(list[0]["id"], customer);
  EXPECT_EQ(list[0]["outstanding_receivable"], 1500000.0 + 449999.5);
  EXPECT_EQ(list[0]["outstanding_payable"], 180000.0);
  EXPECT_EQ(list[1]["id"], idle);
  EXPECT_EQ(list[1]["outstanding_receivable"], 0.0);
  EXPECT_EQ(list[1]["outstanding_payable"], 0.0);

  // The list says what the document's own detail says it still owes.
  auto detail = b.app.ok("get_invoice_detail", {{"invoiceId", partial}});
  EXPECT_EQ(detail["remaining"], 449999.5);
}

// A document settled on two installations between two synchronisations
// holds both payments; its contact showed "-" as if nothing had happened.
TEST(ListContacts, WhatPaymentsPutBeyondATotalIsACredit) {
  TradeBooks b;
  const auto contact = b.contact("Bu Sari", "both");
  // The kind picks the helper. Both replies carry the new document's id, which is all the callers
  // need.
  auto document = [&](const char* kind, double total) {
    const auto lines = Json::array({TradeBooks::line("Jasa", 1, total)});
    const auto out = std::string(kind) == "invoice" ? b.invoice(contact, lines) : b.bill(contact, lines, nullptr);
    return out.json()["id"].get<std::string>();
  };
  // The other installation's payment of the same document, as a pull stores it.
  auto pulled_payment = [&](const char* kind, const std::string& id, double amount) {
    // The kind names both the table and its foreign key column, and SQL cannot bind identifiers,
    // so it is joined into the text while the values are bound. Writing the row directly bypasses
    // the payment command, which refuses an invoice that is already paid.
    b.sql(std::string("INSERT INTO ") + kind + "_payments (id, " + kind +
              "_id, organization_id, amount, date, created_at) VALUES (?1, ?2, ?3, ?4, '2025-03-20', 'now')",
          "pulled-" + id, id, b.org, amount);
  };
  // Lists afresh on every call, so each check sees the rows written since the last one. The pair
  // holds the receivable first and the payable second; index 0 is the book's only contact.
  auto balances = [&] {
    const auto c = b.app.ok("list_contacts", {{"organizationId", b.org}}).at(0);
    return std::pair(c["outstanding_receivable"].get<double>(), c["outstanding_payable"].get<double>());
  };

  const auto open = document("invoice", 50000);
  const auto twice = document("invoice", 30000);
  ASSERT_TRUE(b.pay_invoice(twice, 30000).ok);
  pulled_payment("invoice", twice, 30000);
  const auto bill = document("bill", 40000);
  ASSERT_TRUE(b.pay_bill(bill, 40000).ok);
  pulled_payment("bill", bill, 40000);
  ASSERT_TRUE(b.bill(contact, Json::array({TradeBooks::line("Tunai", 1, 70000)}), nullptr, true).ok);
  // A credit on one document offsets what another still owes: 50,000 open less 30,000 paid twice
  // over gives 20,000. The bill paid twice gives 40,000 - 80,000 = -40,000, and the 70,000 bill
  // adds nothing.
  EXPECT_EQ(balances(), std::pair(50000.0 - 30000.0, -40000.0));

  // Settling the open invoice takes away the amount that hid part of the credit, so the receivable
  // drops by 50,000, from 20,000 to -30,000.
  ASSERT_TRUE(b.pay_invoice(open, 50000).ok);
  EXPECT_EQ(balances(), std::pair(-30000.0, -40000.0));
  // Payments whose sum binary arithmetic leaves apart from the total by less
  // than half a sen settle it without a credit; a sen beyond it is one.
  const auto close = document("invoice", 10000);
  ASSERT_TRUE(b.pay_invoice(close, 3333.33).ok);
  ASSERT_TRUE(b.pay_invoice(close, 6666.67).ok);
  EXPECT_EQ(balances(), std::pair(-30000.0, -40000.0));
  pulled_payment("invoice", close, 0.01);
  // Compared with a tolerance, since 0.01 has no exact binary form; 1e-6 is still far smaller than
  // the one sen being looked for.
  EXPECT_NEAR(balances().first, -30000.01, 1e-6);
}

TEST(CreateContact, StoresTheContactWithItsAuditRowOrNothing) {
  TradeBooks b;
  // An empty name is accepted here, unlike in the CSV import, where a line without a name is
  // skipped.
  auto out = b.app.call("create_contact",
                        {{"input", {{"organization_id", b.org}, {"name", ""}, {"contact_type", "supplier"}}}});
  ASSERT_TRUE(out.ok) << out.text;
  const auto contact = out.json();
  // Comparing the keys as a vector fixes their order in the reply as well as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : contact.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "organization_id", "name", "contact_type", "email", "phone",
                                            "address", "tax_id", "outstanding_receivable", "outstanding_payable"}));
  // 36 characters is the length of a UUID in its usual text form with hyphens.
  EXPECT_EQ(contact["id"].get<std::string>().size(), 36u);
  for (const char* key : {"email", "phone", "address", "tax_id"}) EXPECT_TRUE(contact[key].is_null()) << key;
  EXPECT_EQ(contact["outstanding_payable"], 0.0);
  // Fields left out of the input must be stored as NULL and not as empty text, and a new row
  // carries one timestamp in both columns.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM contacts WHERE email IS NULL AND tax_id IS NULL AND created_at = "
                        "updated_at"),
            1);
  EXPECT_EQ(b.app.texts("SELECT description FROM audit_log WHERE entity_type = 'contact' AND action = 'create'"),
            std::vector<std::string>{"Kontak: "});

  // The same input as positional values: organisation, name, type, email, phone, address, tax id.
  // Reading back the last one shows that the places line up.
  auto as_array = b.app.call("create_contact",
                             {{"input", Json::array({b.org, "Toko", "both", "t@contoh.id", nullptr, nullptr, "01.2"})}});
  ASSERT_TRUE(as_array.ok) << as_array.text;
  EXPECT_EQ(as_array.json()["tax_id"], "01.2");

  // Taken once before the loop, after both successful creates, so every refused case is held
  // against the same state.
  const auto before = b.fingerprint();
  struct Case {
    const char* name;
    Json input;
    std::string part;
  };
  // The first two inputs parse and are turned down by the table's constraints; the last two fail
  // while the input is read, before there is a contact to store. All of them must leave neither a
  // contact nor an audit row.
  for (const auto& c : std::vector<Case>{
           {"an unknown type", {{"organization_id", b.org}, {"name", "X"}, {"contact_type", "pelanggan"}},
            "CHECK constraint failed"},
           {"an unknown organisation", {{"organization_id", "nope"}, {"name", "X"}, {"contact_type", "customer"}},
            "FOREIGN KEY constraint failed"},
           {"six values", Json::array({b.org, "X", "customer", nullptr, nullptr, nullptr}),
            "struct CreateContactInput with 7 elements"},
           {"a number for a name", {{"organization_id", b.org}, {"name", 5}, {"contact_type", "customer"}},
            "invalid type"}}) {
    SCOPED_TRACE(c.name);
    auto refused = b.app.call("create_contact", {{"input", c.input}});
    ASSERT_FALSE(refused.ok);
    EXPECT_NE(refused.text.find(c.part), std::string::npos) << refused.text;
    EXPECT_EQ(b.fingerprint(), before);
  }
}

TEST(UpdateContact, ReplacesEveryFieldAndIgnoresUnknownIds) {
  TradeBooks b;
  // Every optional field is filled, so the nulls expected after the update can only come from the
  // update clearing them.
  const auto id =
      b.app.ok("create_contact", {{"input", Json::array({b.org, "Toko", "customer", "a@b", "0812", "Jl. A", "NPWP"})}})
          ["id"]
          .get<std::string>();
  // Moving the clock makes the update time differ from the creation time, so the check on
  // updated_at cannot pass with the old value.
  b.app.set_now(parse_utc("2025-03-16T08:00:00"));
  // Email, address and tax id are left out on purpose: an absent field is written as null, so a
  // caller must send each value it wants to keep.
  auto out = b.app.call("update_contact", {{"input", {{"id", id}, {"name", "Toko Baru"}, {"contact_type", "both"},
                                                      {"phone", "0813"}}}});
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, "null");
  auto list = b.app.ok("list_contacts", {{"organizationId", b.org}});
  EXPECT_EQ(list[0]["name"], "Toko Baru");
  EXPECT_EQ(list[0]["contact_type"], "both");
  EXPECT_EQ(list[0]["phone"], "0813");
  for (const char* key : {"email", "address", "tax_id"}) EXPECT_TRUE(list[0][key].is_null()) << key;
  EXPECT_EQ(b.app.texts("SELECT updated_at FROM contacts"), std::vector<std::string>{"2025-03-16T08:00:00+00:00"});

  const auto before = b.fingerprint();
  // An unknown id is answered like a success and changes nothing, whereas a bad type on a real id
  // is an error. The single fingerprint below covers both calls.
  EXPECT_EQ(b.app.call("update_contact", {{"input", {{"id", "nope"}, {"name", "X"}, {"contact_type", "both"}}}}).text,
            "null");
  auto bad = b.app.call("update_contact", {{"input", {{"id", id}, {"name", "X"}, {"contact_type", "vendor"}}}});
  EXPECT_NE(bad.text.find("CHECK constraint failed"), std::string::npos) << bad.text;
  EXPECT_EQ(b.fingerprint(), before);
}

TEST(DeleteContact, IsRefusedWhileAnyDocumentNamesTheContact) {
  TradeBooks b;
  const auto with_invoice = b.contact("Faktur Lunas");
  const auto with_bill = b.contact("Tagihan", "supplier");
  const auto free = b.contact("Bebas");
  const auto invoice =
      b.invoice(with_invoice, Json::array({TradeBooks::line("Jasa", 1, 100)})).json()["id"].get<std::string>();
  // Paid in full, so the refusal below depends on the document existing and not on money being
  // owed.
  ASSERT_TRUE(b.pay_invoice(invoice, 100).ok);
  ASSERT_TRUE(b.bill(with_bill, Json::array({TradeBooks::line("Jasa", 1, 100)}), nullptr).ok);

  const auto before = b.fingerprint();
  for (const auto& id : {with_invoice, with_bill}) {
    EXPECT_EQ(b.app.call("delete_contact", {{"contactId", id}}).text,
              "Kontak tidak bisa dihapus karena masih memiliki faktur/tagihan terkait.");
  }
  EXPECT_EQ(b.fingerprint(), before);
  // Deleting a contact without documents and deleting an unknown id give the same reply, so only
  // the list below tells that the first one removed a row.
  EXPECT_EQ(b.app.call("delete_contact", {{"contactId", free}}).text, "null");
  EXPECT_EQ(b.app.call("delete_contact", {{"contactId", "nope"}}).text, "null");
  EXPECT_EQ(names(b.app.ok("list_contacts", {{"organizationId", b.org}})),
            (std::vector<std::string>{"Faktur Lunas", "Tagihan"}));
}

TEST(ImportContactsCsv, CreatesOneContactPerDataLineAndReportsRefusedLines) {
  TradeBooks b;
  // Takes the organisation as a parameter because the last case imports into one that does not
  // exist.
  auto import = [&](const std::string& org, const std::string& text) {
    return b.app.call("import_contacts_csv", {{"input", {{"organization_id", org}, {"csv_content", text}}}});
  };
  EXPECT_EQ(import(b.org, "").text, "File CSV kosong");

  // The first line is read as a header. "Pemasok" is recognised despite its capital and stored as
  // "supplier", and the empty email cell becomes null.
  const std::string text = "Nama,Tipe,Email,Telepon,Alamat\nToko Sinar,Pemasok,,021 555 0101,Jl. Kenanga 3\n";
  auto out = import(b.org, text);
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, R"({"imported":1,"skipped":0,"errors":[]})");
  auto list = b.app.ok("list_contacts", {{"organizationId", b.org}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Toko Sinar");
  EXPECT_EQ(list[0]["contact_type"], "supplier");
  EXPECT_TRUE(list[0]["email"].is_null());
  EXPECT_EQ(list[0]["phone"], "021 555 0101");
  EXPECT_EQ(list[0]["address"], "Jl. Kenanga 3");
  EXPECT_TRUE(list[0]["tax_id"].is_null());

  // Importing the same text again adds a second contact: names are not matched against those
  // already stored.
  EXPECT_EQ(import(b.org, text).text, R"({"imported":1,"skipped":0,"errors":[]})");
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM contacts WHERE name = 'Toko Sinar'"), 2);
  // After the header, ",x" has no name and counts as skipped, while "A" is imported from its name
  // alone.
  EXPECT_EQ(import(b.org, "h\n,x\nA\n").text, R"({"imported":1,"skipped":1,"errors":[]})");
  // The import leaves no audit rows, in contrast to create_contact.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM audit_log WHERE entity_type = 'contact'"), 0);

  const auto before = b.fingerprint();
  EXPECT_EQ(import("no-such-org", "h\nA\n\nB\n,skip").text,
            R"({"imported":0,"skipped":1,"errors":["Baris 2: FOREIGN KEY constraint failed","Baris 4: FOREIGN KEY constraint failed"]})");
  EXPECT_EQ(b.fingerprint(), before);
}

// A spreadsheet's CSV quotes a cell that holds a comma; split at that comma,
// the contact was stored as "Budi" of type "both" (read from "S.E.") with
// every later field one place off, and reported as imported.
TEST(ImportContactsCsv, AQuotedCommaWasSplitAndStoredShiftedAsASuccess) {
  TradeBooks b;
  auto import = [&](const std::string& text) {
    return b.app.call("import_contacts_csv", {{"input", {{"organization_id", b.org}, {"csv_content", text}}}});
  };
  // As the page converts a sheet with a semicolon in a cell: every cell quoted.
  const auto out = import(
      "\"Nama\",\"Tipe\",\"Email\",\"Telepon\",\"Alamat\"\n"
      "\"Budi, S.E.\",\"pelanggan\",\"budi@contoh.id\",\"0812 1111 2222\",\"Jl. Merdeka 1, Jakarta\"\n"
      "\"Toko \"\"Sinar\"\"; Cabang 2\",\"pemasok\",,\"812555\",\"Jl. Kenanga 3\nBandung\"");
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, R"({"imported":2,"skipped":0,"errors":[]})");
  // Doubled quotes become one, while the semicolon, commas and line break inside quoted cells stay
  // as data. coalesce is needed because joining a NULL with || would turn the whole row into NULL.
  EXPECT_EQ(b.app.texts("SELECT name || '|' || contact_type || '|' || coalesce(email, 'NULL') || '|' || phone || '|' || "
                        "address FROM contacts ORDER BY rowid"),
            (std::vector<std::string>{"Budi, S.E.|customer|budi@contoh.id|0812 1111 2222|Jl. Merdeka 1, Jakarta",
                                      "Toko \"Sinar\"; Cabang 2|supplier|NULL|812555|Jl. Kenanga 3\nBandung"}));

  // A quote that never closes would make the rest of the text one address.
  const auto before = b.fingerprint();
  const auto open = import("Nama,Tipe\nAni,pelanggan\n\"Budi, S.E.,pelanggan\nCici\n");
  EXPECT_FALSE(open.ok);
  EXPECT_EQ(open.text, "File CSV tidak valid: tanda kutip di baris 3 tidak ditutup");
  EXPECT_EQ(b.fingerprint(), before);
}

// A contact name of megabytes would be shown on every screen that lists
// contacts: its line is refused like a line the table refuses, and the
// others go in; a text larger than a file may be is refused whole.
TEST(ImportContactsCsv, RefusesALineWithAnOverlongTextAndATextLargerThanAFile) {
  TradeBooks b;
  auto import = [&](const std::string& text) {
    return b.app.call("import_contacts_csv", {{"input", {{"organization_id", b.org}, {"csv_content", text}}}});
  };
  const auto out = import("Nama,Tipe,Email,Telepon,Alamat\nToko Sinar,pemasok\n" + testing::repeated("N", 5000000) +
                          ",pelanggan\nBu Ani,pelanggan,,,Jl. Mawar 1," + testing::repeated("x", 20000) + "\n" +
                          "Pak Budi,,,," + testing::repeated("j", 10001) + "\n");
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, R"json({"imported":2,"skipped":0,"errors":["Baris 3: Teks name terlalu panjang (paling banyak 1.000 karakter)","Baris 5: Teks address terlalu panjang (paling banyak 10.000 karakter)"]})json");
  EXPECT_EQ(names(b.app.ok("list_contacts", {{"organizationId", b.org}})),
            (std::vector<std::string>{"Bu Ani", "Toko Sinar"}));

  const auto before = b.fingerprint();
  // Holds a contact that could be imported and is then padded with spaces to one byte over the
  // limit, so size is the only reason to refuse it.
  std::string large = "Nama\nToko Baru\n";
  large.resize(kFileContentLimit + 1, ' ');
  const auto refused = import(large);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "File CSV terlalu besar: ukuran file melebihi batas 20 MB");
  EXPECT_EQ(b.fingerprint(), before);
}

}  // namespace
}  // namespace bukira
