#include "commands/samples/sample_data.h"

#include <map>
#include <optional>
#include <vector>

#include "commands/documents/document_numbers.h"
#include "commands/samples/sample_reader.h"
#include "commands/samples/samples_internal.h"
#include "core/uuid.h"
#include "db/account_codes.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

using sample::account_by_code;

std::string prefixed(const char* message, const std::string& detail) { return std::string(message) + detail; }

std::string account_type_of(const std::string& code) {
  const std::string head = code.substr(0, 2);
  if (head == chart::kAssetClass) return "asset";
  if (head == chart::kLiabilityClass) return "liability";
  if (head == chart::kEquityClass) return "equity";
  if (head == chart::kRevenueClass) return "revenue";
  return "expense";
}

Result<void> write_scenario_documents(db::Connection& conn, const std::string& org, const std::string& now,
                                      const std::vector<sample::SampleDocument>& documents,
                                      const std::map<std::string, std::string>& contacts, bool bills) {
  const DocumentSeries& series = bills ? kBillNumbers : kInvoiceNumbers;
  const char* doc_failure = bills ? "Insert bill: " : "Insert invoice: ";
  const char* line_failure = bills ? "Insert bill line: " : "Insert invoice line: ";
  BUKIRA_TRY_ASSIGN(
      auto insert_doc,
      conn.prepare(bills ? "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, "
                           "total_amount, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                           "?6, ?7, ?8, NULL, '', ?9, ?10)"
                         : "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, "
                           "status, total_amount, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, "
                           "?4, ?5, ?6, ?7, ?8, NULL, '', ?9, ?10)"));
  BUKIRA_TRY_ASSIGN(auto insert_line,
                    conn.prepare(bills ? "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, "
                                         "unit_price, amount) VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6)"
                                       : "INSERT INTO invoice_lines (id, invoice_id, product_id, description, "
                                         "quantity, unit_price, amount) VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6)"));
  for (const auto& doc : documents) {
    BUKIRA_TRY_ASSIGN(const std::string doc_number, next_document_number(conn, series, org));
    auto contact = contacts.find(doc.contact_id);
    const std::string contact_id = contact == contacts.end() ? std::string() : contact->second;
    struct Line {
      std::string description;
      double quantity, unit_price, amount;
    };
    std::vector<Line> lines;
    double sum = 0;
    for (const auto& item : doc.items) {
      const double unit_price = item.price.value_or(0);
      const double amount = item.amount ? *item.amount : unit_price * item.qty;
      lines.push_back({item.description.value_or(""), item.qty, unit_price, amount});
      sum += amount;
    }
    const std::string id = new_uuid();
    insert_doc.reset();
    insert_doc.bind_all(id, org, doc_number, contact_id, doc.date, doc.due_date, doc.status, doc.total.value_or(sum),
                        now, now);
    if (auto done = insert_doc.run(); !done) return Error{prefixed(doc_failure, done.error().message)};
    for (const auto& line : lines) {
      insert_line.reset();
      insert_line.bind_all(new_uuid(), id, line.description, line.quantity, line.unit_price, line.amount);
      if (auto done = insert_line.run(); !done) return Error{prefixed(line_failure, done.error().message)};
    }
  }
  return {};
}

Result<void> write_scenario(db::Connection& conn, const std::string& org, const std::string& now,
                            const sample::SampleData& data) {
  std::map<std::string, std::string> contacts;
  for (const auto& c : data.contacts) {
    const std::string id = new_uuid();
    auto done = conn.execute("INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, "
                             "tax_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, '', ?5, ?6, NULL, ?7, ?8)",
                             id, org, c.name, c.type, c.phone, c.address, now, now);
    if (!done) return Error{"Insert contact " + c.name + ": " + done.error().message};
    contacts[c.id] = id;
  }
  for (const auto& p : data.products) {
    auto done = conn.execute("INSERT INTO products (id, organization_id, name, sku, unit, average_cost, "
                             "quantity_on_hand, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                             "1, ?8, ?9)",
                             new_uuid(), org, p.name, p.sku, p.unit, p.price, p.stock.value_or(0), now, now);
    if (!done) return Error{"Insert product " + p.name + ": " + done.error().message};
  }

  // Entries continue the organisation's numbering (from 1 after the wipe).
  int64_t number = 0;
  if (auto next = ledger::next_entry_number(conn, org); next && *next - 1 <= INT32_MAX) number = *next - 1;
  std::map<std::string, std::string> accounts;  // code -> id, as found or created
  BUKIRA_TRY_ASSIGN(auto insert_line, conn.prepare("INSERT INTO journal_lines (id, journal_entry_id, account_id, "
                                                   "debit_amount, credit_amount, description) VALUES (?1, ?2, ?3, "
                                                   "?4, ?5, '')"));
  for (const auto& journal : data.journals) {
    const std::string entry_id = new_uuid();
    auto done = conn.execute("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                             "is_posted, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7)",
                             entry_id, org, ++number, journal.date, journal.description, now, now);
    if (!done) return Error{"Insert journal " + journal.description + ": " + done.error().message};
    for (const auto& line : journal.lines) {
      auto known = accounts.find(line.account);
      if (known == accounts.end()) {
        BUKIRA_TRY_ASSIGN(std::optional<std::string> id, account_by_code(conn, org, line.account));
        if (!id) {
          id = new_uuid();
          const std::string name =
              line.account_name && !line.account_name->empty() ? *line.account_name : "Akun " + line.account;
          auto created = conn.execute("INSERT INTO accounts (id, organization_id, code, name, account_type, "
                                      "parent_id, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                                      "NULL, 1, ?6, ?7)",
                                      *id, org, line.account, name, account_type_of(line.account), now, now);
          if (!created) return Error{"Gagal buat akun " + line.account + ": " + created.error().message};
        }
        known = accounts.emplace(line.account, *id).first;
      }
      insert_line.reset();
      insert_line.bind_all(new_uuid(), entry_id, known->second, line.debit, line.credit);
      if (auto written = insert_line.run(); !written) return Error{"Insert journal line: " + written.error().message};
    }
  }

  BUKIRA_TRY(write_scenario_documents(conn, org, now, data.invoices, contacts, false));
  BUKIRA_TRY(write_scenario_documents(conn, org, now, data.bills, contacts, true));

  if (!data.bank_transactions.empty()) {
    BUKIRA_TRY_ASSIGN(auto bank_ledger, account_by_code(conn, org, chart::kBank));
    if (bank_ledger) {
      const std::string bank_id = new_uuid();
      auto done = conn.execute("INSERT INTO bank_accounts (id, organization_id, account_id, name, bank_name, "
                               "account_number, created_at, updated_at) VALUES (?1, ?2, ?3, 'Rekening Utama', 'BCA', "
                               "'1234567890', ?4, ?5)",
                               bank_id, org, *bank_ledger, now, now);
      if (!done) return Error{"Insert bank account: " + done.error().message};
      BUKIRA_TRY_ASSIGN(auto insert_tx, conn.prepare("INSERT INTO bank_transactions (id, bank_account_id, date, "
                                                     "description, amount, reconciled_journal_entry_id, "
                                                     "import_batch_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, "
                                                     "'sample-import', ?6)"));
      for (const auto& tx : data.bank_transactions) {
        const bool money_in = tx.type == "credit" || tx.type == "deposit";
        insert_tx.reset();
        insert_tx.bind_all(new_uuid(), bank_id, tx.date, tx.description, money_in ? tx.amount : -tx.amount, now);
        (void)insert_tx.run();  // a refused statement line is left out
      }
    }
  }
  return {};
}

}  // namespace

Result<std::string> import_sample_json(db::DbState& state, std::string json_content) {
  auto data = sample::read_sample_data(json_content);
  if (!data) return Error{"Gagal parse JSON: " + data.error().message};

  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto org = sample::first_organization(conn);
  if (!org) return Error{sample::kNoOrganization};
  BUKIRA_TRY(sample::wipe_transaction_data(conn));
  BUKIRA_TRY(write_scenario(conn, *org, now, *data));
  BUKIRA_TRY(tx.commit());

  return "Berhasil import data sampel: " + std::to_string(data->contacts.size()) + " kontak, " +
         std::to_string(data->products.size()) + " produk, " + std::to_string(data->journals.size()) + " jurnal, " +
         std::to_string(data->invoices.size()) + " faktur, " + std::to_string(data->bills.size()) + " tagihan, " +
         std::to_string(data->bank_transactions.size()) + " transaksi bank.";
}

}  // namespace bukira::commands
