// A sample file whose journals, documents and products tell different
// stories is refused whole, naming the line of the record at fault, before
// anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "support/document_figures.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using testing::TestApp;

// One record a line: an invoice part settled, a bill paid at once, a bill
// owed, and the stock the opening journal put on the inventory account.
const char* kBooks = R"({
  "meta": {"name": "Uji", "industry": "dagang", "period_start": "2026-01-01", "period_end": "2026-01-31", "description": "Uji"},
  "contacts": [
    {"id": "C1", "name": "Pelanggan", "type": "customer", "phone": "0812", "address": "Jl. Satu"},
    {"id": "S1", "name": "Pemasok", "type": "supplier", "phone": "0813", "address": "Jl. Dua"}
  ],
  "products": [
    {"id": "P1", "name": "Gula", "sku": "G-1", "unit": "kg", "price": 15000, "cost": 15000, "stock": 10}
  ],
  "journals": [
    {"id": "J1", "date": "2026-01-01", "description": "Modal dan persediaan awal", "lines": [
      {"account": "1-2000", "debit": 500000, "credit": 0}, {"account": "1-4000", "debit": 150000, "credit": 0},
      {"account": "3-1000", "debit": 0, "credit": 650000}]},
    {"id": "J2", "date": "2026-01-02", "description": "Faktur INV-0001", "lines": [
      {"account": "1-3000", "debit": 1000, "credit": 0}, {"account": "4-1000", "debit": 0, "credit": 1000}]},
    {"id": "J3", "date": "2026-01-05", "description": "Pelunasan INV-0001", "lines": [
      {"account": "1-2000", "debit": 400, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 400}]},
    {"id": "J4", "date": "2026-01-03", "description": "Pembelian BILL-0001", "lines": [
      {"account": "5-1002", "debit": 2000, "credit": 0}, {"account": "1-1000", "debit": 0, "credit": 2000}]},
    {"id": "J5", "date": "2026-01-04", "description": "Pembelian BILL-0002", "lines": [
      {"account": "5-2000", "debit": 3000, "credit": 0}, {"account": "2-1000", "debit": 0, "credit": 3000}]}
  ],
  "invoices": [
    {"id": "I1", "date": "2026-01-02", "due_date": "2026-02-01", "contact_id": "C1", "status": "partial",
     "items": [{"description": "Gula", "qty": 2, "price": 500}], "total": 1000}
  ],
  "bills": [
    {"id": "B1", "date": "2026-01-03", "due_date": "2026-01-03", "contact_id": "S1", "status": "paid",
     "items": [{"description": "Listrik", "qty": 1, "price": 2000}]},
    {"id": "B2", "date": "2026-01-04", "due_date": "2026-02-03", "contact_id": "S1", "status": "unpaid",
     "items": [{"description": "Gula", "qty": 1, "price": 3000}]}
  ],
  "bank_transactions": [
    {"id": "T1", "date": "2026-01-05", "description": "Terima INV-0001", "amount": 400, "type": "credit"}
  ]
})";

// kBooks with `from`, which it must hold once, replaced by `to`.
std::string books_with(const std::string& from, const std::string& to) {
  std::string text = kBooks;
  const size_t at = text.find(from);
  // These checks are EXPECT because a gtest ASSERT returns without a value and does not compile in
  // a function that returns a string. The function therefore runs on after a failed check.
  EXPECT_NE(at, std::string::npos) << from;
  // A second match would leave it unclear which record a case edits. If the first search found
  // nothing, at + 1 wraps round to 0 and this search finds nothing either, so just the check above
  // fails.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  // Replacing at npos would throw std::out_of_range. With the guard the unedited text goes back,
  // and the case then fails because the import accepts it.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Loads the consistent file first, then tries edited copies of it on the same books. The first
// load has to succeed, or the refusals below would say nothing about the edits. Documents are tied
// to the ledger by number and description: the first invoice becomes INV-0001 whatever its id in
// the file, its own entry is described as "Faktur INV-0001" and its settlement as "Pelunasan
// INV-0001".
TEST(SampleBooks, AFileThatContradictsItselfIsRefusedWholeNamingItsLine) {
  TestApp app{parse_utc("2026-02-10T08:00:00")};
  const std::string org = app.create_org();
  // The file as it stands is one story: its documents are what its ledger says.
  ASSERT_TRUE(app.call("import_sample_json", {{"jsonContent", kBooks}}).ok);
  // J2 books 1,000 and J3 settles 400 of it, which leaves the rest of 600 and makes the invoice
  // partial.
  EXPECT_EQ(testing::shown_documents(app, org, "invoice"),
            std::vector<std::string>{"INV-0001 partial rest 600 | Faktur INV-0001 | paid by Terima sebagian "
                                     "INV-0001 (Rp 400) 400.0 2026-01-05"});
  // BILL-0001 has no settlement entry. J4 credits 1-1000 and not the payables account 2-1000, so
  // the bill counts as paid from the start. J5 credits 2-1000, so BILL-0002 still owes its 3,000.
  EXPECT_EQ(testing::shown_documents(app, org, "bill"),
            (std::vector<std::string>{"BILL-0001 paid rest 0 | Pembelian BILL-0001",
                                      "BILL-0002 unpaid rest 3000 | Pembelian BILL-0002"}));
  // Taken after the good load, when the books are full, so an import that cleared the old data
  // before refusing the new would show as a difference.
  const std::string before = app.fingerprint();

  const std::string settlement =
      R"({"account": "1-2000", "debit": 400, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 400})";
  struct Case {
    const char* fault;
    std::string text;
    // The complete reply, so the line number, the account codes and the formatted amounts are all
    // pinned.
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"invoice of 5.000 booked at 1.000",
       books_with(R"("qty": 2, "price": 500}], "total": 1000)", R"("qty": 2, "price": 2500}], "total": 5000)"),
       "Baris 14: Jurnal Faktur INV-0001 mencatat piutang (1-3000) Rp 1.000, padahal total fakturnya Rp 5.000"},
      {"settlement beyond what is left",
       books_with(settlement,
                  R"({"account": "1-2000", "debit": 1500, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 1500})"),
       "Baris 16: Pelunasan INV-0001 (Rp 1.500) melebihi sisa fakturnya (Rp 1.000)"},
      {"settlement through two accounts",
       books_with(settlement, R"({"account": "1-1000", "debit": 100, "credit": 0}, {"account": "1-2000", "debit": 300, )"
                              R"("credit": 0}, {"account": "1-3000", "debit": 0, "credit": 400})"),
       "Baris 16: Pelunasan INV-0001 harus berisi dua baris: pengurangan piutang (1-3000) dan akun pembayarannya, "
       "sebesar yang sama"},
      {"entry of 0/0",
       books_with(settlement,
                  R"({"account": "1-2000", "debit": 0, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 0})"),
       "Baris 17: Baris jurnal harus memiliki nilai"},
      {"entry without lines",
       books_with(R"("credit": 650000}]},)",
                  R"("credit": 650000}]}, {"id": "J0", "date": "2026-01-01", "description": "Kosong", "lines": []},)"),
       "Baris 13: Jurnal harus memiliki nilai"},
      {"bank line of 0", books_with(R"("amount": 400,)", R"("amount": 0,)"),
       "Baris 34: Transaksi bank harus memiliki nilai"},
      {"bill worth less than a sen", books_with(R"("qty": 1, "price": 3000)", R"("qty": 1, "price": 0.004)"),
       "Baris 30: Tagihan harus memiliki nilai"},
      {"entry line of 0,004", books_with(R"("debit": 500000, "credit": 0)", R"("debit": 0.004, "credit": 0)"),
       "Baris 12: Jumlah tidak valid: 0.004 (paling banyak dua angka di belakang koma)"},
      {"entry line of 10^-9", books_with(R"("debit": 500000, "credit": 0)", R"("debit": 1e-9, "credit": 0)"),
       "Baris 12: Jumlah tidak valid: 0.000000001 (paling banyak dua angka di belakang koma)"},
      {"settlement finer than a sen",
       books_with(settlement, R"({"account": "1-2000", "debit": 400.005, "credit": 0}, {"account": "1-3000", "debit": 0, )"
                              R"("credit": 400.005})"),
       "Baris 17: Jumlah tidak valid: 400.005 (paling banyak dua angka di belakang koma)"},
      {"document without its entry", books_with(R"("description": "Pembelian BILL-0001")", R"("description": "Listrik")"),
       "Baris 28: Tagihan BILL-0001 tidak punya jurnal \"Pembelian BILL-0001\""},
      {"payables moved outside the bills",
       books_with(R"("description": "Pembelian BILL-0002")", R"("description": "Pembelian barang")"),
       "Baris 20: Jurnal \"Pembelian barang\" mengubah utang (2-1000) di luar tagihan dan pelunasannya"},
      {"second entry of a document",
       books_with(R"("description": "Pembelian BILL-0002")", R"("description": "Faktur INV-0001")"),
       "Baris 20: Faktur INV-0001 sudah dicatat di jurnal baris 14"},
      {"status its settlements contradict", books_with(R"("status": "partial")", R"("status": "paid")"),
       "Baris 24: Status faktur INV-0001 tertulis \"paid\", padahal pelunasannya membuatnya \"partial\""},
      {"bill paid at once for less than its total",
       books_with(R"({"account": "5-1002", "debit": 2000, "credit": 0}, {"account": "1-1000", "debit": 0, "credit": 2000})",
                  R"({"account": "5-1002", "debit": 1500, "credit": 0}, {"account": "1-1000", "debit": 0, "credit": 1500})"),
       "Baris 18: Jurnal Pembelian BILL-0001 bernilai Rp 1.500, padahal total tagihannya Rp 2.000"},
      {"total that is not its lines' sum", books_with(R"("total": 1000)", R"("total": 1200)"),
       "Baris 24: Total faktur (Rp 1.200) tidak sama dengan jumlah barisnya (Rp 1.000)"},
      {"line amount that is not quantity times price",
       books_with(R"("qty": 2, "price": 500})", R"("qty": 2, "price": 500, "amount": 900})"),
       "Baris 25: Jumlah baris (Rp 900) tidak sama dengan kuantitas × harga (Rp 1.000)"},
      {"stock not worth the inventory account", books_with(R"("stock": 10)", R"("stock": 12)"),
       "Baris 8: Nilai stok produk (Rp 180.000) tidak sama dengan saldo persediaan (1-4000) dari jurnal (Rp 150.000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const auto outcome = app.call("import_sample_json", {{"jsonContent", c.text}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, c.refusal);
    // Checked inside the loop, so the case that first changed the books is the one named in the
    // failure.
    EXPECT_EQ(app.fingerprint(), before);
  }
}

}  // namespace
}  // namespace bukira
