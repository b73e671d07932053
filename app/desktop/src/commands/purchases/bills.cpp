#include "commands/purchases/bills.h"

#include <map>

#include "commands/inventory/stock_movements.h"
#include "core/money.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "ledger/line_check.h"
#include "ledger/posting.h"
#include "ledger/settlement.h"
#include "ledger/voided.h"

namespace bukira::commands {

namespace {

struct CategoryPosting {
  const char* code;
  const char* line;  // followed by the bill number
};

// The debit side of a bill by its category; any other text posts as an expense.
CategoryPosting category_posting(const std::string& category) {
  if (category == "inventory") return {chart::kInventory, "Persediaan "};
  if (category == "rent_asset") return {chart::kRightOfUse, "Aset Hak Guna "};
  if (category == "fixed_asset") return {chart::kFixedAssets, "Aset Tetap "};
  return {chart::kCostOfGoodsSold, "Beban "};
}

// The columns of a Bill in the order of its fields.
const std::string& bill_columns() {
  static const std::string columns =
      "SELECT b.id, b.organization_id, b.bill_number, b.contact_id, c.name, b.date, b.due_date, " +
      ledger::shown_status_sql("b") + ", b.total_amount, b.category, b.notes, b.created_at, b.journal_entry_id, " +
      ledger::overpaid_sql("bill_payments", "bill_id", "b") + " FROM bills b JOIN contacts c ON c.id = b.contact_id ";
  return columns;
}

std::string bill_category(const CreateBillInput& input) { return input.category.value_or("expense"); }

std::string bill_status(const CreateBillInput& input) { return input.is_paid.value_or(false) ? "paid" : "unpaid"; }

// The account of the bill's category against cash when it is paid, payables when not.
Result<std::vector<ledger::PostingLine>> post_bill(db::Db& db, const CreateBillInput& input, WrittenDocument& bill) {
  auto& conn = db.conn();
  const std::string& number = bill.number;
  const bool paid = input.is_paid.value_or(false);
  const auto debit = category_posting(bill_category(input));
  BUKIRA_TRY_ASSIGN(auto debit_account,
                    db::require_account(conn, input.organization_id, debit.code,
                                        std::string("Akun debit (") + debit.code + ") tidak ditemukan"));
  BUKIRA_TRY_ASSIGN(auto credit_account, paid ? db::require_account(conn, input.organization_id, chart::kCash,
                                                                    "Akun Kas (1-1000) tidak ditemukan")
                                              : db::require_account(conn, input.organization_id, chart::kTradePayables,
                                                                    "Akun Utang Usaha tidak ditemukan"));
  return std::vector<ledger::PostingLine>{
      {std::move(debit_account.id), bill.total, 0, debit.line + number},
      {std::move(credit_account.id), 0, bill.total, (paid ? "Kas keluar " : "Utang ") + number}};
}

Result<void> insert_bill(db::Connection& conn, const CreateBillInput& input, const WrittenDocument& bill) {
  BUKIRA_TRY(conn.execute(
      "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
      "category, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
      "?11, ?12, ?13)",
      bill.id, input.organization_id, bill.number, input.contact_id, input.date, input.due_date, bill_status(input),
      bill.total, bill_category(input), bill.entry_id, input.notes, bill.created_at, bill.created_at));
  return {};
}

// An inventory bill raises each product's stock at moving average cost: a
// purchase of each line's goods at what the bill's entry books for the line.
// The entry books the bill's total, its lines' sum rounded to the sen, in one
// line; each line's share is the running sum of the lines up to it rounded
// to the sen, less that of the lines before it, so that the shares are whole
// sen and add up to the total exactly. A purchase's unit cost is its share
// per unit (the price where it buys nothing): its quantity at that cost, to
// the sen, is its share again. An id that names no stored product moves
// nothing. Each product is replayed once, after all the lines, each line
// counting from what the lines before it left.
Result<void> raise_stock(db::Db& db, const CreateBillInput& input, const WrittenDocument& bill) {
  if (bill_category(input) != "inventory") return {};
  auto& conn = db.conn();
  const auto ids = inventory::new_movement_ids(bill.lines.size());
  std::map<std::string, std::string> moved;  // each product's place in its log
  double running = 0;
  for (size_t i = 0; i < bill.lines.size(); ++i) {
    const auto& line = bill.lines[i];
    const double booked_before = round_to_sen(running);
    running += line.amount;
    const double share = round_to_sen(round_to_sen(running) - booked_before);
    if (!line.product_id) continue;
    auto place = moved.find(*line.product_id);
    if (place == moved.end()) {
      BUKIRA_TRY_ASSIGN(const int64_t stored, conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM products WHERE id "
                                                                    "= ?1)",
                                                                    *line.product_id));
      if (!stored) continue;
      BUKIRA_TRY_ASSIGN(const auto placed, inventory::place_movement(db, *line.product_id, bill.created_at));
      place = moved.emplace(*line.product_id, placed.created_at).first;
    }
    const double unit_cost = line.quantity > 0 ? share / line.quantity : line.unit_price;
    BUKIRA_TRY(inventory::store_movement(conn, {ids[i], input.organization_id, *line.product_id, line.quantity,
                                                unit_cost, true, inventory::StockKind::purchase, bill.entry_id,
                                                place->second}));
  }
  for (const auto& [product, created_at] : moved) BUKIRA_TRY(inventory::settle_product(db, product));
  return {};
}

constexpr DocumentBook<CreateBillInput> kNewBills{
    kBillNumbers,
    "bill",
    "Pembelian ",
    "Tagihan ",
    ledger::kBillNoValue,
    "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) VALUES (?1, ?2, ?3, "
    "?4, ?5, ?6, ?7)",
    post_bill,
    insert_bill,
    raise_stock,
};

}  // namespace

Result<Bill> create_bill(db::DbState& state, CreateBillInput input) {
  BUKIRA_TRY_ASSIGN(auto written, write_document(state, kNewBills, input));
  Bill bill;
  bill.id = std::move(written.id);
  bill.organization_id = std::move(input.organization_id);
  bill.bill_number = std::move(written.number);
  bill.contact_id = std::move(input.contact_id);
  bill.date = std::move(input.date);
  bill.due_date = std::move(input.due_date);
  bill.status = bill_status(input);
  bill.total_amount = written.total;
  bill.category = bill_category(input);
  bill.notes = std::move(input.notes);
  bill.created_at = std::move(written.created_at);
  bill.journal_entry_id = std::move(written.entry_id);
  return bill;
}

Result<command::JsonText> list_bills(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return list_documents<Bill>(db.conn(), organization_id, "SELECT COUNT(*) FROM bills WHERE organization_id = ?1",
                              bill_columns() + "WHERE b.organization_id = ?1 ORDER BY b.created_at DESC");
}

Result<BillDetail> get_bill_detail(db::DbState& state, std::string bill_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return read_document_detail<BillDetail>(
      db.conn(), bill_id, bill_columns() + "WHERE b.id = ?1", command::read_record<Bill>, "Tagihan tidak ditemukan",
      "SELECT p.id, p.bill_id, p.amount, p.date, p.notes, p.created_at FROM bill_payments p WHERE p.bill_id = ?1 AND "
      "NOT " + ledger::entry_voided_sql("p") + " ORDER BY p.date ASC, p.created_at ASC",
      command::read_record<BillPayment>);
}

Result<std::string> record_bill_payment(db::DbState& state, RecordBillPaymentInput input) {
  return record_document_payment(state, kBillPayments, input);
}

Result<double> get_last_purchase_price(db::DbState& state, std::string product_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // Every failure below falls back to the next answer.
  if (auto stmt = conn.query("SELECT bl.unit_price FROM bill_lines bl JOIN bills b ON b.id = bl.bill_id WHERE "
                             "bl.product_id = ?1 ORDER BY b.date DESC, b.created_at DESC LIMIT 1",
                             product_id);
      stmt && stmt->first_row()) {
    if (auto price = stmt->real(0); price && *price > 0) return *price;
  }
  if (auto stmt = conn.query("SELECT average_cost FROM products WHERE id = ?1", product_id); stmt && stmt->first_row()) {
    if (auto cost = stmt->real(0)) return *cost;
  }
  return 0.0;
}

}  // namespace bukira::commands
