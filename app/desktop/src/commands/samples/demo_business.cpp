/*
 * Fills one organisation's books with a fixed demo business and takes it out again. Seeding looks
 * up the ledger accounts first, then stores contacts, products, invoices and bills, and last the
 * journal entries, which book or pay those documents and move the stock. Document totals, posted
 * amounts and stock movements are worked out from the same goods lists, so they agree with each
 * other. The "seed-" prefix joins the two commands: seeding recognises an earlier run by it, and
 * removal selects its rows by it. Each command holds the state lock and writes in a single
 * transaction.
 */
#include "commands/samples/sample_data.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/documents/document_payments.h"
#include "commands/inventory/stock_movements.h"
#include "commands/samples/demo_data.h"
#include "commands/samples/samples_internal.h"
#include "core/money.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

using namespace chart;
using sample::account_by_code;

// The account codes the demo postings may use. Seeding looks up each one and keeps its id in a map
// that is later read with at(), which throws for a missing key, so a demo entry that uses a
// further code needs that code added here, and the array size raised with it.
constexpr std::array<const char*, 11> kDemoCodes{kCash, kBank, kReceivables, kInventory, kTradePayables, kOwnerCapital,
                                                 kSalesRevenue, kCostOfGoodsSold, kSalaries, kRent, kElectricity};

// Ids are fixed rather than generated, so rows can name each other before they are stored:
// "bank-01" always gives "seed-bank-01". Changing the prefix means changing the LIKE patterns in
// seeding and removal, and the bank account id written out in the bank_transactions insert.
std::string seed_id(const std::string& suffix) { return "seed-" + suffix; }

// The suffix must be one in demo::products(): the search result is dereferenced without a test for
// the end.
const demo::Product& product(std::string_view suffix) {
  const auto& all = demo::products();
  return *std::find_if(all.begin(), all.end(), [&](const demo::Product& p) { return p.suffix == suffix; });
}

// The suffix must be in the list passed in, as the match is dereferenced directly; an invoice's
// suffix is therefore looked up in demo::invoices() and a bill's in demo::bills().
const demo::Document& document(const std::vector<demo::Document>& documents, std::string_view suffix) {
  return *std::find_if(documents.begin(), documents.end(),
                       [&](const demo::Document& d) { return d.suffix == suffix; });
}

// A line's price: a sale's own, a purchase's its product's cost.
double unit_price(const demo::Goods& goods) { return goods.unit_price.value_or(product(goods.product).cost); }

// Rounds the sum once, not each line: two lines of 0.004 add up to 0.008 and give 0.01, where
// rounding each first would give 0. The stored document and its journal entry both take their
// total from here, so they cannot differ by a sen.
double total_of(const demo::Document& doc) {
  double total = 0;
  for (const auto& line : doc.lines) total += line.quantity * unit_price(line);
  return round_to_sen(total);
}

// Values goods at the product's fixed demo cost, even when a line has its own selling price.
// store_movements gives sales the same unit cost, which keeps the cost of goods posted in step
// with the stock movements.
double cost_of(const std::vector<demo::Goods>& goods) {
  double cost = 0;
  for (const auto& g : goods) cost += g.quantity * product(g.product).cost;
  return round_to_sen(cost);
}

// Stores each document with its lines, as bills or as invoices. The journal entry column starts as
// NULL, because the entries are posted later; write_demo_business fills it in once the entry
// exists.
Result<void> write_documents(db::Connection& conn, const std::string& org, const std::string& now,
                             const std::vector<demo::Document>& documents, bool bills) {
  // Table names are fixed texts of this program.
  const std::string insert_doc =
      bills ? "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
              "category, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
              "'inventory', NULL, ?9, ?10, ?11)"
            : "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, "
              "total_amount, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
              "NULL, ?9, ?10, ?11)";
  // Both variants of each statement number their parameters alike, so one execute call serves
  // either table. A column added to one variant must keep that order in the other.
  const std::string insert_line =
      bills ? "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) VALUES "
              "(?1, ?2, ?3, ?4, ?5, ?6, ?7)"
            : "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, amount) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
  for (const auto& doc : documents) {
    const std::string id = seed_id(doc.suffix);
    // The contact is bound as it stands, without seed_id, so the demo document must already hold
    // the full id of a stored contact; the products of its lines go through seed_id below.
    BUKIRA_TRY(conn.execute(insert_doc, id, org, doc.number, doc.contact, doc.date, doc.due_date, doc.status,
                            total_of(doc), doc.notes, now, now));
    int position = 1;
    for (const auto& line : doc.lines) {
      const double price = unit_price(line);
      // Lines count from 1 within their document: suffix "x" gives "seed-x-line-1", then
      // "seed-x-line-2". The amount is left unrounded; only the document's total is rounded.
      BUKIRA_TRY(conn.execute(insert_line, id + "-line-" + std::to_string(position++), id, seed_id(line.product),
                              std::string(product(line.product).name) + " x " + shortest_number(line.quantity),
                              line.quantity, price, line.quantity * price));
    }
  }
  return {};
}

// Stores the movements of the goods an entry bought or sold, each stamped
// with the run's time: they replay in the order of their ids, which follows
// the entries' (the products' openings, under ids of hex digits, sort
// before them).
Result<void> store_movements(db::Connection& conn, const std::string& org, const std::string& now,
                             const std::string& entry_id, const std::vector<demo::Goods>& goods, bool bought) {
  // The position keeps ids apart within one entry and keeps the goods in order. Ids sort as text,
  // so this order holds for up to ten goods: an eleventh, "-stock-10", would come before
  // "-stock-2".
  int position = 0;
  for (const auto& g : goods) {
    const demo::Product& p = product(g.product);
    BUKIRA_TRY(inventory::store_movement(
        conn, {entry_id + "-stock-" + std::to_string(position++), org, seed_id(p.suffix),
               bought ? g.quantity : -g.quantity, bought ? unit_price(g) : p.cost, bought,
               bought ? inventory::StockKind::purchase : inventory::StockKind::sale, entry_id, now}));
  }
  return {};
}

// The lines an entry posts: its own, what the document it books gives, and
// the cost of the goods it sells.
std::vector<demo::Line> entry_lines(const demo::Entry& entry) {
  // Each case below adds a debit and an equal credit, so the entry balances as long as the demo
  // entry's own lines do.
  std::vector<demo::Line> lines = entry.lines;
  std::vector<demo::Goods> sold = entry.sold;
  switch (entry.books.role) {
    // An invoice's goods replace the entry's own sold list. For 2 pieces priced 100 that cost 60,
    // the entry gets receivables 200 against revenue 200 here, and cost of goods 120 against
    // inventory 120 below.
    case demo::Books::invoice: {
      const auto& doc = document(demo::invoices(), entry.books.document);
      lines.push_back({kReceivables, total_of(doc), 0});
      lines.push_back({kSalesRevenue, 0, total_of(doc)});
      sold = doc.lines;
      break;
    }
    // Goods bought raise inventory at the bill's total; the two roles differ only in the credit,
    // trade payables for a bill still owed and cash for one paid at once. The sold list is not
    // replaced here, so it should be empty on such an entry: entry_goods returns the bill's lines
    // alone, and a cost posted for sold goods would have no movement behind it.
    case demo::Books::bill:
    case demo::Books::paid_bill: {
      const auto& doc = document(demo::bills(), entry.books.document);
      lines.push_back({kInventory, total_of(doc), 0});
      lines.push_back({entry.books.role == demo::Books::bill ? kTradePayables : kCash, 0, total_of(doc)});
      break;
    }
    default:
      break;
  }
  if (!sold.empty()) {
    lines.push_back({kCostOfGoodsSold, cost_of(sold), 0});
    lines.push_back({kInventory, 0, cost_of(sold)});
  }
  return lines;
}

// The goods the entry moves, and whether it bought them.
std::pair<std::vector<demo::Goods>, bool> entry_goods(const demo::Entry& entry) {
  // Must choose the same goods as entry_lines does, or the ledger's inventory and the stock
  // movements drift apart.
  switch (entry.books.role) {
    case demo::Books::invoice:
      return {document(demo::invoices(), entry.books.document).lines, false};
    case demo::Books::bill:
    case demo::Books::paid_bill:
      return {document(demo::bills(), entry.books.document).lines, true};
    default:
      return {entry.sold, false};
  }
}

// The order matters: rows that others name are stored first, and products are settled only after
// the last movement. `accounts` must hold an id for each code in kDemoCodes.
Result<void> write_demo_business(db::Db& db, const std::string& org, const std::string& now,
                                 const std::map<std::string, std::string>& accounts) {
  auto& conn = db.conn();
  for (const auto& c : demo::contacts()) {
    BUKIRA_TRY(conn.execute("INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, "
                            "tax_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, ?8, ?9)",
                            seed_id(c.suffix), org, c.name, c.type, c.email, c.phone, c.address, now, now));
  }
  // The shelves start empty: the opening stock is the first bill's.
  for (const auto& p : demo::products()) {
    BUKIRA_TRY(conn.execute("INSERT INTO products (id, organization_id, name, sku, unit, average_cost, "
                            "quantity_on_hand, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, "
                            "1, ?7, ?8)",
                            seed_id(p.suffix), org, p.name, p.sku, p.unit, p.cost, now, now));
    BUKIRA_TRY(inventory::record_opening(db, org, seed_id(p.suffix), 0, p.cost, inventory::StockKind::opening, now));
  }

  // The documents come first: each entry that books one links it or pays it.
  BUKIRA_TRY(write_documents(conn, org, now, demo::invoices(), false));
  BUKIRA_TRY(write_documents(conn, org, now, demo::bills(), true));

  // The posting routine numbers the entries after the organisation's last.
  for (const auto& entry : demo::entries()) {
    const demo::Books& books = entry.books;
    // Payments go through the shared payment routine instead of entry_lines. Only the first line's
    // debit is read, as the amount, so that line must carry it; the money account is the bank
    // whatever code the line names. The payment id ends in a fixed "-payment-1", so a second
    // payment entry for the same document would get the same id.
    if (books.role == demo::Books::invoice_payment || books.role == demo::Books::bill_payment) {
      const bool invoice = books.role == demo::Books::invoice_payment;
      const demo::Document& doc = document(invoice ? demo::invoices() : demo::bills(), books.document);
      BUKIRA_TRY(write_document_payment(db, invoice ? kInvoicePayments : kBillPayments,
                                        {.organization_id = org,
                                         .document_id = seed_id(doc.suffix),
                                         .number = doc.number,
                                         .total = total_of(doc),
                                         .amount = entry.lines[0].debit,
                                         .date = entry.date,
                                         .money_account_id = accounts.at(kBank),
                                         .id = seed_id(std::string(doc.suffix) + "-payment-1"),
                                         .entry_id = seed_id(entry.suffix),
                                         .created_at = now}));
      continue;
    }
    ledger::NewEntry posting{.organization_id = org,
                             .date = entry.date,
                             .description = entry.description,
                             .source_type = "seed",
                             .id = seed_id(entry.suffix),
                             .created_at = now};
    // An entry that books a document names it as its source; one that books none keeps the source
    // type "seed" and no source id.
    if (books.role != demo::Books::none) {
      posting.source_type = books.role == demo::Books::invoice ? "invoice" : "bill";
      posting.source_id = seed_id(books.document);
    }
    int position = 0;
    for (const auto& line : entry_lines(entry)) {
      posting.lines.push_back({accounts.at(line.code), line.debit, line.credit, std::nullopt,
                               *posting.id + "-line-" + std::to_string(position++)});
    }
    BUKIRA_TRY(ledger::post_entry(db, posting));
    // Links the document back to its entry, after the posting so that the entry it names is
    // already stored.
    if (books.role != demo::Books::none) {
      BUKIRA_TRY(conn.execute(books.role == demo::Books::invoice
                                  ? "UPDATE invoices SET journal_entry_id = ?1 WHERE id = ?2"
                                  : "UPDATE bills SET journal_entry_id = ?1 WHERE id = ?2",
                              *posting.id, *posting.source_id));
    }
    // An entry that moves no goods yields an empty list, and nothing is stored for it.
    const auto [goods, bought] = entry_goods(entry);
    BUKIRA_TRY(store_movements(conn, org, now, *posting.id, goods, bought));
  }
  // Each product is settled once, when all its purchases and sales are in place, rather than after
  // each entry.
  for (const auto& p : demo::products()) BUKIRA_TRY(inventory::settle_product(db, seed_id(p.suffix)));

  BUKIRA_TRY(conn.execute("INSERT INTO bank_accounts (id, organization_id, account_id, name, bank_name, "
                          "account_number, created_at, updated_at) VALUES (?1, ?2, ?3, 'Rekening Utama', 'BCA', "
                          "'1234567890', ?4, ?5)",
                          seed_id("bank-01"), org, accounts.at(kBank), now, now));
  // The account id is written out in the statement and must match seed_id("bank-01") above. The
  // lines start unreconciled, with no journal entry and no import batch.
  for (const auto& line : demo::bank_lines()) {
    BUKIRA_TRY(conn.execute("INSERT INTO bank_transactions (id, bank_account_id, date, description, amount, "
                            "reconciled_journal_entry_id, import_batch_id, created_at) VALUES (?1, 'seed-bank-01', "
                            "?2, ?3, ?4, NULL, NULL, ?5)",
                            seed_id(line.suffix), line.date, line.description, line.amount, now));
  }
  for (const auto& n : demo::notifications()) {
    BUKIRA_TRY(conn.execute("INSERT INTO notifications (id, organization_id, notification_type, title, message, "
                            "reference_type, reference_id, is_read, created_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, "
                            "NULL, 0, ?6)",
                            seed_id(n.suffix), org, n.type, n.title, n.message, now));
  }
  return {};
}

}  // namespace

Result<std::string> seed_sample_data(db::DbState& state) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  // The checks run inside the write transaction, so a second window seeding
  // at the same moment waits and then finds the demo business in place.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto org = sample::first_organization(conn);
  if (!org) return Error{"Belum ada organisasi. Selesaikan onboarding terlebih dahulu."};

  // Seed ids do not contain the organisation, so the count covers the whole database and the demo
  // business can be there only once. Finding it is answered with an ordinary message, not an
  // Error.
  auto existing = conn.query_int("SELECT COUNT(*) FROM contacts WHERE id LIKE 'seed-%'");
  if (existing && *existing > 0) return std::string("Data sampel sudah ada. Hapus dulu jika ingin seed ulang.");

  std::map<std::string, std::string> accounts;
  // All accounts are looked up before the first insert, so a chart lacking one of them is refused
  // by its code before any demo row is written.
  for (const char* code : kDemoCodes) {
    BUKIRA_TRY_ASSIGN(auto id, account_by_code(conn, *org, code));
    if (!id) return Error{std::string("Akun ") + code + " tidak ditemukan"};
    accounts[code] = *id;
  }

  BUKIRA_TRY(write_demo_business(db, *org, now, accounts));
  BUKIRA_TRY(tx.commit());
  // The counts in this message are plain text, not computed; they need changing by hand whenever
  // the demo data changes.
  return std::string(
      "Data sampel berhasil dibuat! 5 kontak, 8 produk, 13 jurnal, 2 faktur, 2 tagihan, 5 transaksi bank.");
}

// Rows go before the rows they name: payments and lines before their documents, documents before
// journal entries, products and contacts. Stock movements are matched by product instead of by id,
// since the openings have generated ids; this also takes any movement later made on a demo
// product. With no demo data stored, the deletes match nothing and the reply is the same.
Result<std::string> remove_sample_data(db::DbState& state) {
  static constexpr std::array<const char*, 13> kTables{
      "notifications",    "bank_transactions", "bank_accounts", "bill_payments", "bill_lines",
      "bills",            "invoice_payments",  "invoice_lines", "invoices",      "journal_lines",
      "journal_entries",  "products",          "contacts"};
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // The demo products' openings go with them.
  BUKIRA_TRY(conn.execute("DELETE FROM stock_movements WHERE product_id LIKE ?1", std::string("seed-%")));
  for (const char* table : kTables) {
    // The table names come from the fixed list above, never from input.
    BUKIRA_TRY(conn.execute("DELETE FROM " + std::string(table) + " WHERE id LIKE ?1", std::string("seed-%")));
  }
  BUKIRA_TRY(tx.commit());
  return std::string("Data sampel berhasil dihapus. Data yang Anda buat sendiri tetap aman.");
}

}  // namespace bukira::commands
