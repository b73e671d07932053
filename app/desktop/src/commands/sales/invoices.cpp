#include "commands/sales/invoices.h"

#include "core/uuid.h"
#include "db/chart.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

// Cost of goods at or below this is not posted.
constexpr double kCostThreshold = 0.01;

constexpr PaymentBook kInvoicePayments{
    "invoices",
    "invoice_number",
    "invoice_payments",
    "invoice_id",
    "Faktur tidak ditemukan",
    "Faktur sudah lunas, tidak bisa dibayar ulang.",
    "Terima sebagian ",
    "1-1000",
    "Akun Kas tidak ditemukan",
    "Kas masuk ",
    "1-3000",
    "Akun Piutang tidak ditemukan",
    "Pelunasan piutang ",
};

constexpr const char* kInvoiceColumns =
    "SELECT i.id, i.organization_id, i.invoice_number, i.contact_id, c.name, i.date, i.due_date, i.status, "
    "i.total_amount, i.notes, i.created_at FROM invoices i JOIN contacts c ON c.id = i.contact_id ";

Result<Invoice> read_invoice(const db::Statement& stmt) {
  Invoice invoice;
  BUKIRA_TRY_ASSIGN(invoice.id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(invoice.organization_id, stmt.text(1));
  BUKIRA_TRY_ASSIGN(invoice.invoice_number, stmt.text(2));
  BUKIRA_TRY_ASSIGN(invoice.contact_id, stmt.text(3));
  BUKIRA_TRY_ASSIGN(invoice.contact_name, stmt.optional_text(4));
  BUKIRA_TRY_ASSIGN(invoice.date, stmt.text(5));
  BUKIRA_TRY_ASSIGN(invoice.due_date, stmt.text(6));
  BUKIRA_TRY_ASSIGN(invoice.status, stmt.text(7));
  BUKIRA_TRY_ASSIGN(invoice.total_amount, stmt.real(8));
  BUKIRA_TRY_ASSIGN(invoice.notes, stmt.optional_text(9));
  BUKIRA_TRY_ASSIGN(invoice.created_at, stmt.text(10));
  return invoice;
}

Result<InvoicePayment> read_invoice_payment(const db::Statement& stmt) {
  InvoicePayment p;
  BUKIRA_TRY_ASSIGN(p.id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(p.invoice_id, stmt.text(1));
  BUKIRA_TRY_ASSIGN(p.amount, stmt.real(2));
  BUKIRA_TRY_ASSIGN(p.date, stmt.text(3));
  BUKIRA_TRY_ASSIGN(p.created_at, stmt.text(4));
  return p;
}

}  // namespace

Result<Invoice> create_invoice(db::DbState& state, CreateInvoiceInput input) {
  BUKIRA_TRY_ASSIGN(const double total, checked_total(input.lines));
  BUKIRA_TRY_ASSIGN(auto document,
                    begin_document(state, kInvoiceNumbers, input.organization_id, input.date, input.due_date,
                                   input.contact_id, input.lines));
  auto& conn = document.db.conn();
  Invoice invoice;
  invoice.id = document.id;
  invoice.organization_id = input.organization_id;
  invoice.invoice_number = document.number;
  invoice.contact_id = input.contact_id;
  invoice.date = input.date;
  invoice.due_date = input.due_date;
  invoice.status = "unpaid";
  invoice.notes = input.notes;
  invoice.total_amount = total;

  BUKIRA_TRY_ASSIGN(auto receivables, db::require_account(conn, input.organization_id, "1-3000",
                                                       "Akun Piutang Usaha (1-3000) tidak ditemukan"));
  BUKIRA_TRY_ASSIGN(auto revenue, db::require_account(conn, input.organization_id, "4-1000",
                                                   "Akun Pendapatan Usaha (4-1000) tidak ditemukan"));

  // Each product line is priced at the product's average cost as it stands
  // before this sale; a product that cannot be read adds no cost and no name.
  double cost_of_goods = 0;
  invoice.lines.reserve(input.lines.size());
  {
    BUKIRA_TRY_ASSIGN(auto product, conn.prepare("SELECT average_cost, name FROM products WHERE id = ?1"));
    for (auto& line : input.lines) {
      InvoiceLine out{new_uuid(), line.product_id, std::nullopt, line.description, line.quantity, line.unit_price,
                      line.quantity * line.unit_price};
      if (line.product_id) {
        product.reset();
        product.bind_all(*line.product_id);
        if (auto found = product.step(); found && *found) {
          const double average_cost = product.real_or_zero(0);
          if (average_cost > 0) cost_of_goods += average_cost * line.quantity;
          if (auto name = product.text(1); name && !name->empty()) out.product_name = std::move(name).value();
        }
      }
      invoice.lines.push_back(std::move(out));
    }
  }

  const std::string& number = invoice.invoice_number;
  ledger::NewEntry entry{input.organization_id,
                         input.date,
                         "Faktur " + number,
                         "invoice",
                         invoice.id,
                         {{std::move(receivables.id), invoice.total_amount, 0, "Piutang " + number},
                          {std::move(revenue.id), 0, invoice.total_amount, "Pendapatan " + number}}};
  if (cost_of_goods > kCostThreshold) {
    BUKIRA_TRY_ASSIGN(auto cogs, db::require_account(conn, input.organization_id, "5-2000",
                                                     "Akun HPP (5-2000) tidak ditemukan"));
    BUKIRA_TRY_ASSIGN(auto inventory, db::require_account(conn, input.organization_id, "1-4000",
                                                          "Akun Persediaan (1-4000) tidak ditemukan"));
    entry.lines.push_back({std::move(cogs.id), cost_of_goods, 0, "HPP " + number});
    entry.lines.push_back({std::move(inventory.id), 0, cost_of_goods, "Keluar persediaan " + number});
  }

  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(document.db, entry));
  invoice.created_at = posted.created_at;
  BUKIRA_TRY(conn.execute(
      "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
      "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'unpaid', ?7, ?8, ?9, ?10, "
      "?11)",
      invoice.id, invoice.organization_id, number, invoice.contact_id, invoice.date, invoice.due_date,
      invoice.total_amount, posted.id, invoice.notes, invoice.created_at, invoice.created_at));

  BUKIRA_TRY_ASSIGN(auto lower_stock,
                    conn.prepare("UPDATE products SET quantity_on_hand = quantity_on_hand - ?1 WHERE id = ?2"));
  BUKIRA_TRY_ASSIGN(auto insert_line, conn.prepare("INSERT INTO invoice_lines (id, invoice_id, product_id, "
                                                   "description, quantity, unit_price, amount) VALUES (?1, ?2, ?3, "
                                                   "?4, ?5, ?6, ?7)"));
  for (const auto& line : invoice.lines) {
    // Stock may fall below zero: a sale is never refused for want of stock.
    if (line.product_id) {
      lower_stock.reset();
      lower_stock.bind_all(line.quantity, *line.product_id);
      BUKIRA_TRY(lower_stock.run());
    }
    insert_line.reset();
    insert_line.bind_all(line.id, invoice.id, line.product_id, line.description, line.quantity, line.unit_price,
                         line.amount);
    BUKIRA_TRY(insert_line.run());
  }

  BUKIRA_TRY(finish_document(document, invoice.organization_id, "invoice", "Faktur " + number));
  return invoice;
}

Result<std::vector<Invoice>> list_invoices(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query(std::string(kInvoiceColumns) +
                                                   "WHERE i.organization_id = ?1 ORDER BY i.created_at DESC",
                                               organization_id));
  std::vector<Invoice> invoices;
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) break;
    BUKIRA_TRY_ASSIGN(auto invoice, read_invoice(stmt));
    invoices.push_back(std::move(invoice));
  }
  return invoices;
}

Result<InvoiceDetail> get_invoice_detail(db::DbState& state, std::string invoice_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return read_document_detail<InvoiceDetail>(
      db.conn(), invoice_id, std::string(kInvoiceColumns) + "WHERE i.id = ?1", read_invoice, "Faktur tidak ditemukan",
      "SELECT id, invoice_id, amount, date, created_at FROM invoice_payments WHERE invoice_id = ?1 ORDER BY date ASC, "
      "created_at ASC",
      read_invoice_payment);
}

Result<std::string> record_invoice_payment(db::DbState& state, RecordPaymentInput input) {
  return record_document_payment(state, kInvoicePayments, input);
}

}  // namespace bukira::commands
