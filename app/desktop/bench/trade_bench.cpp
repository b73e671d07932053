// Invoices, bills, their payments and contacts on the shared large book, in
// an organisation of their own: the writes include their COMMIT; the lists
// read 5,000 invoices and 1,000 contacts, whatever other benchmarks added to
// the book's first organisation; the import reads 5,000 lines.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "db/database.h"
#include "db/stock_openings.h"
#include "large_book.h"

namespace {

using namespace bukira;
using command::Json;

// Benchmarks here measure calls on one lazily built data set: the first benchmark to run creates
// the organisation, its products, contacts and invoices through Trade::shared(), and the rest
// reuse the stored ids. That setup happens before a timing loop starts, so its cost stays out of
// the figures. The write benchmarks add to the same book and nothing is undone between them, which
// makes registration order part of what the lists measure.
const int kContacts = bench::scaled(1000);
const int kInvoices = bench::scaled(5000);

// The organisation's customers, products and invoices, added once per process.
struct Trade {
  bench::LargeBook& book = bench::LargeBook::shared();
  std::string org;
  std::vector<std::string> contacts;
  std::vector<std::string> invoices;
  std::string supplier;

  // A function-local static, so the setup runs on first use, even when a filter leaves out the
  // list benchmarks, and survives the library calling a benchmark function again to settle its
  // iteration count.
  static Trade& shared() {
    static Trade trade;
    return trade;
  }

  Trade() {
    org = command::parse_json(book.call(
        "create_organization", {{"input", {{"name", "Toko Grosir"}, {"business_type", "dagang"}}}}))["id"];
    {
      // The lock lives in this block alone and is released before the create_contact calls below.
      auto db = book.state().db->lock();
      if (!db) throw std::runtime_error(db.error().message);
      for (int i = 0; i < 3; ++i) {
        auto done = db->conn().execute(
            "INSERT INTO products (id, organization_id, name, unit, average_cost, selling_price, quantity_on_hand, "
            "is_active, created_at, updated_at) VALUES (?1, ?2, ?3, 'pcs', 10000, 15000, 1000000, 1, 'x', 'x')",
            "bench-product-" + std::to_string(i), org, "Barang " + std::to_string(i));
        if (!done) throw std::runtime_error(done.error().message);
      }
      // Their stock opens at those figures, as a book's products stored before its log of movements do.
      if (auto opened = db::record_missing_openings(db->conn()); !opened)
        throw std::runtime_error(opened.error().message);
    }
    for (int i = 0; i < kContacts; ++i) {
      // Multiplying by 7919 scatters the names, so creation order is not name order: with 1,000
      // contacts, i = 0, 1, 2 give Pelanggan 0, 919, 838. No name repeats as long as kContacts
      // shares no factor with 7919.
      auto c = command::parse_json(book.call(
          "create_contact", {{"input",
                              {{"organization_id", org},
                               {"name", "Pelanggan " + std::to_string(i * 7919 % kContacts)},
                               {"contact_type", i % 3 == 0 ? "supplier" : "customer"}}}}));
      contacts.push_back(c["id"].get<std::string>());
    }
    // Index 0 passes the i % 3 == 0 test above, so this contact was created as a supplier.
    supplier = contacts[0];
    for (int i = 0; i < kInvoices; ++i) {
      // Five lines of 2 at 1e11 come to 1e12 before any tax, so payments of 150,000 can return to
      // the same invoice many times and stay far below its total. Contacts repeat after kContacts
      // invoices, five each at full size.
      auto inv = command::parse_json(book.call("create_invoice", invoice_args(contacts[i % kContacts], 1e11)));
      invoices.push_back(inv["id"].get<std::string>());
    }
  }

  Json invoice_args(const std::string& contact, double price) const {
    Json lines = Json::array();
    for (int i = 0; i < 5; ++i) {
      Json line = {{"description", "Baris " + std::to_string(i)}, {"quantity", 2}, {"unit_price", price}};
      if (i < 3) line["product_id"] = "bench-product-" + std::to_string(i);
      lines.push_back(line);
    }
    return {{"input",
             {{"organization_id", org},
              {"contact_id", contact},
              {"date", "2024-11-15"},
              {"due_date", "2024-12-15"},
              {"lines", lines}}}};
  }
};

// The lists first, while the book holds exactly its 5,000 invoices.
void BM_ListInvoices(benchmark::State& state) {
  auto& trade = Trade::shared();
  for (auto _ : state) benchmark::DoNotOptimize(trade.book.call("list_invoices", {{"organizationId", trade.org}}));
}
BENCHMARK(BM_ListInvoices)->Unit(benchmark::kMillisecond);

void BM_ListContacts(benchmark::State& state) {
  auto& trade = Trade::shared();
  for (auto _ : state) benchmark::DoNotOptimize(trade.book.call("list_contacts", {{"organizationId", trade.org}}));
}
BENCHMARK(BM_ListContacts)->Unit(benchmark::kMillisecond);

void BM_CreateInvoiceFiveLines(benchmark::State& state) {
  auto& trade = Trade::shared();
  size_t i = 0;
  for (auto _ : state) {
    // The new ids are not kept in trade.invoices, so the payment benchmark still draws on the
    // large invoices from the setup.
    benchmark::DoNotOptimize(trade.book.call("create_invoice", trade.invoice_args(trade.contacts[i++ % kContacts], 25000)));
  }
}
BENCHMARK(BM_CreateInvoiceFiveLines)->Unit(benchmark::kMillisecond);

void BM_RecordInvoicePayment(benchmark::State& state) {
  auto& trade = Trade::shared();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(trade.book.call(
        "record_invoice_payment", {{"input",
                                    {{"invoice_id", trade.invoices[i++ % kInvoices]},
                                     {"amount", 150000},
                                     {"date", "2024-11-20"},
                                     {"organization_id", trade.org}}}}));
  }
}
BENCHMARK(BM_RecordInvoicePayment)->Unit(benchmark::kMillisecond);

void BM_CreateInventoryBillFiveLines(benchmark::State& state) {
  auto& trade = Trade::shared();
  Json args = trade.invoice_args(trade.supplier, 9000);
  // Invoice and bill share the same input shape; these two keys are added on top of it.
  args["input"]["category"] = "inventory";
  args["input"]["is_paid"] = false;
  for (auto _ : state) benchmark::DoNotOptimize(trade.book.call("create_bill", args));
}
BENCHMARK(BM_CreateInventoryBillFiveLines)->Unit(benchmark::kMillisecond);

// Into an organisation of its own, so that the contact list above stays at 1,000.
void BM_ImportContactsCsv5000(benchmark::State& state) {
  auto& trade = Trade::shared();
  // Created outside the loop, so iterations of one run import the same lines into the same
  // organisation, and later ones meet the contacts of the first.
  const auto org = command::parse_json(trade.book.call(
      "create_organization", {{"input", {{"name", "Toko Impor"}, {"business_type", "dagang"}}}}))["id"];
  std::string csv = "Nama,Tipe,Email,Telepon,Alamat\n";
  for (int i = 0, n = bench::scaled(5000); i < n; ++i) {
    // Odd rows are Pelanggan and even rows Pemasok, as in "Kontak 1,Pelanggan,". No value contains
    // a comma, so the five fields line up with the header without quoting.
    csv += "Kontak " + std::to_string(i) + (i % 2 ? ",Pelanggan," : ",Pemasok,") + "k" + std::to_string(i) +
           "@contoh.id,0812" + std::to_string(i) + ",Jl. Contoh " + std::to_string(i) + "\n";
  }
  const Json args = {{"input", {{"organization_id", org}, {"csv_content", csv}}}};
  for (auto _ : state) benchmark::DoNotOptimize(trade.book.call("import_contacts_csv", args));
}
BENCHMARK(BM_ImportContactsCsv5000)->Unit(benchmark::kMillisecond);

}  // namespace
