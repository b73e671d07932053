#include "commands/sales/invoices.h"

#include <algorithm>
#include <map>
#include <set>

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

// The columns of an Invoice in the order of its fields.
const std::string& invoice_columns() {
  static const std::string columns =
      "SELECT i.id, i.organization_id, i.invoice_number, i.contact_id, c.name, i.date, i.due_date, " +
      ledger::shown_status_sql("i") + ", i.total_amount, i.notes, i.created_at, i.journal_entry_id, " +
      ledger::overpaid_sql("invoice_payments", "invoice_id", "i") +
      " FROM invoices i JOIN contacts c ON c.id = i.contact_id ";
  return columns;
}

// Receivables against revenue for the total and, when the product lines'
// cost is a sen or more, cost of goods against inventory. Each product
// line takes its goods off the stock as it stands before it (where the
// invoice's movements go in the log, after the product's earlier lines on
// this invoice), at the average cost there, its cost to the sen as the
// replay gives it; it carries the product's name. A product that cannot be
// read adds no cost and no name.
Result<std::vector<ledger::PostingLine>> post_invoice(db::Db& db, const CreateInvoiceInput& input,
                                                      WrittenDocument& invoice) {
  auto& conn = db.conn();
  const std::string& number = invoice.number;
  BUKIRA_TRY_ASSIGN(auto receivables, db::require_account(conn, input.organization_id, chart::kReceivables,
                                                          "Akun Piutang Usaha (1-3000) tidak ditemukan"));
  BUKIRA_TRY_ASSIGN(auto revenue, db::require_account(conn, input.organization_id, chart::kSalesRevenue,
                                                      "Akun Pendapatan Usaha (4-1000) tidak ditemukan"));
  double cost_of_goods = 0;
  invoice.line_stock.assign(invoice.lines.size(), std::nullopt);
  std::map<std::string, inventory::Placement> stock;  // each product's place and figures, line by line
  {
    BUKIRA_TRY_ASSIGN(auto* product, conn.cached("SELECT name FROM products WHERE id = ?1"));
    for (auto& line : invoice.lines) {
      if (!line.product_id) continue;
      {
        const db::ResetOnExit reset(*product);
        product->bind_all(*line.product_id);
        BUKIRA_TRY_ASSIGN(const bool found, product->step());
        if (!found) continue;
        if (auto name = product->text(0); name && !name->empty()) line.product_name = std::move(name).value();
      }
      auto place = stock.find(*line.product_id);
      if (place == stock.end()) {
        BUKIRA_TRY_ASSIGN(auto placed, inventory::place_movement(db, *line.product_id, invoice.created_at));
        place = stock.emplace(*line.product_id, std::move(placed)).first;
      }
      inventory::StockFigures& figures = place->second.before;
      invoice.line_stock[static_cast<size_t>(&line - invoice.lines.data())] = {figures.average_cost,
                                                                                place->second.created_at};
      cost_of_goods = round_to_sen(cost_of_goods - inventory::take_step(figures, {-line.quantity, std::nullopt}));
    }
  }
  std::vector<ledger::PostingLine> lines{{std::move(receivables.id), invoice.total, 0, "Piutang " + number},
                                         {std::move(revenue.id), 0, invoice.total, "Pendapatan " + number}};
  if (!exceeds_to_the_sen(cost_of_goods, 0)) {
    // Nothing is booked for the goods: their movements say so, and the
    // ledger follows whatever value the replay gives them.
    for (auto& stock : invoice.line_stock) {
      if (stock) stock->unit_cost = 0;
    }
  } else {
    BUKIRA_TRY_ASSIGN(auto cogs, db::require_account(conn, input.organization_id, chart::kCostOfGoodsSold,
                                                     "Akun HPP (5-2000) tidak ditemukan"));
    BUKIRA_TRY_ASSIGN(auto inventory, db::require_account(conn, input.organization_id, chart::kInventory,
                                                          "Akun Persediaan (1-4000) tidak ditemukan"));
    lines.push_back({std::move(cogs.id), cost_of_goods, 0, "HPP " + number});
    lines.push_back({std::move(inventory.id), 0, cost_of_goods, "Keluar persediaan " + number});
  }
  return lines;
}

Result<void> insert_invoice(db::Connection& conn, const CreateInvoiceInput& input, const WrittenDocument& invoice) {
  BUKIRA_TRY(conn.execute(
      "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
      "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'unpaid', ?7, ?8, ?9, ?10, "
      "?11)",
      invoice.id, input.organization_id, invoice.number, input.contact_id, input.date, input.due_date, invoice.total,
      invoice.entry_id, input.notes, invoice.created_at, invoice.created_at));
  return {};
}

// Each product line takes its quantity off the product's stock, a sale at the
// average cost the entry booked it at, that the invoice's entry books. Stock
// may fall below zero: a sale is never refused for want of stock. A line
// naming no stored product moves nothing. Each product is replayed once,
// after all the lines.
Result<void> lower_stock(db::Db& db, const CreateInvoiceInput& input, const WrittenDocument& invoice) {
  const auto ids = inventory::new_movement_ids(invoice.lines.size());
  std::set<std::string> moved;
  for (size_t i = 0; i < invoice.lines.size(); ++i) {
    const auto& line = invoice.lines[i];
    const auto& stock = invoice.line_stock[i];
    if (!line.product_id || !stock) continue;
    BUKIRA_TRY(
        inventory::store_movement(db.conn(), {ids[i], input.organization_id, *line.product_id, -line.quantity,
                                              stock->unit_cost, false, inventory::StockKind::sale, invoice.entry_id,
                                              stock->created_at}));
    moved.insert(*line.product_id);
  }
  for (const auto& product : moved) BUKIRA_TRY(inventory::settle_product(db, product));
  return {};
}

constexpr DocumentBook<CreateInvoiceInput> kNewInvoices{
    kInvoiceNumbers,
    "invoice",
    "Faktur ",
    "Faktur ",
    ledger::kInvoiceNoValue,
    "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, amount) VALUES (?1, "
    "?2, ?3, ?4, ?5, ?6, ?7)",
    post_invoice,
    insert_invoice,
    lower_stock,
};

}  // namespace

Result<Invoice> create_invoice(db::DbState& state, CreateInvoiceInput input) {
  BUKIRA_TRY_ASSIGN(auto written, write_document(state, kNewInvoices, input));
  Invoice invoice;
  invoice.id = std::move(written.id);
  invoice.organization_id = std::move(input.organization_id);
  invoice.invoice_number = std::move(written.number);
  invoice.contact_id = std::move(input.contact_id);
  invoice.date = std::move(input.date);
  invoice.due_date = std::move(input.due_date);
  invoice.status = "unpaid";
  invoice.total_amount = written.total;
  invoice.notes = std::move(input.notes);
  invoice.lines = std::move(written.lines);
  invoice.created_at = std::move(written.created_at);
  invoice.journal_entry_id = std::move(written.entry_id);
  return invoice;
}

Result<command::JsonText> list_invoices(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return list_documents<Invoice>(db.conn(), organization_id, "SELECT COUNT(*) FROM invoices WHERE organization_id = ?1",
                                 invoice_columns() + "WHERE i.organization_id = ?1 ORDER BY i.created_at DESC");
}

Result<InvoiceDetail> get_invoice_detail(db::DbState& state, std::string invoice_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return read_document_detail<InvoiceDetail>(
      db.conn(), invoice_id, invoice_columns() + "WHERE i.id = ?1", command::read_record<Invoice>,
      "Faktur tidak ditemukan",
      "SELECT p.id, p.invoice_id, p.amount, p.date, p.created_at FROM invoice_payments p WHERE p.invoice_id = ?1 AND "
      "NOT " + ledger::entry_voided_sql("p") + " ORDER BY p.date ASC, p.created_at ASC",
      command::read_record<InvoicePayment>);
}

Result<std::string> record_invoice_payment(db::DbState& state, RecordPaymentInput input) {
  return record_document_payment(state, kInvoicePayments, input);
}

}  // namespace bukira::commands
