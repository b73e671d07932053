/*
 * Replaces the transaction data of the book with the contents of a JSON sample file. The file is
 * parsed and checked in memory first; then, under the database lock and in one transaction, the
 * old data is wiped and contacts, products, documents, journals and bank lines are written in that
 * order. Later steps rely on earlier ones: documents need the stored contact ids, journals need
 * the stored documents, and the bank account needs a ledger account that a journal may have
 * created.
 */
#include "commands/samples/sample_data.h"

#include <map>
#include <optional>
#include <vector>

#include "commands/inventory/stock_movements.h"
#include "commands/samples/sample_books.h"
#include "commands/samples/sample_reader.h"
#include "commands/samples/scenario_documents.h"
#include "commands/samples/samples_internal.h"
#include "core/uuid.h"
#include "db/account_codes.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

using sample::account_by_code;

// Only the first two characters decide, and a shorter code is compared as it is. Whatever matches
// none of the four classes becomes an expense.
std::string account_type_of(const std::string& code) {
  const std::string head = code.substr(0, 2);
  if (head == chart::kAssetClass) return "asset";
  if (head == chart::kLiabilityClass) return "liability";
  if (head == chart::kEquityClass) return "equity";
  if (head == chart::kRevenueClass) return "revenue";
  return "expense";
}

// The organisation's account with the line's code, created when it has none
// under the line's account name (or "Akun {code}") with the type of its class.
Result<std::string> scenario_account(db::Connection& conn, const std::string& org, const std::string& now,
                                     const sample::SampleJournalLine& line,
                                     std::map<std::string, std::string>& accounts) {
  // A code is looked up or created once per import, so the first line using a new code decides the
  // account's name; a different name on a later line has no effect.
  if (auto known = accounts.find(line.account); known != accounts.end()) return known->second;
  BUKIRA_TRY_ASSIGN(std::optional<std::string> id, account_by_code(conn, org, line.account));
  if (!id) {
    BUKIRA_TRY_ASSIGN(id, db::new_account_id(conn, org, line.account));
    const std::string name =
        line.account_name && !line.account_name->empty() ? *line.account_name : "Akun " + line.account;
    auto created =
        db::insert_account(conn, {*id, org, line.account, name, account_type_of(line.account), std::nullopt, now});
    if (!created) return Error{"Gagal buat akun " + line.account + ": " + created.error().message};
  }
  accounts.emplace(line.account, *id);
  return *id;
}

// Writes a file that check_sample_values and check_sample_books have read:
// every value within its reader, what the file left out filled in, and what
// each journal books.
Result<void> write_scenario(db::Db& db, const std::string& org, const std::string& now,
                            const sample::SampleData& data, const std::vector<sample::JournalUse>& uses) {
  auto& conn = db.conn();
  std::map<std::string, std::string> contacts;
  for (const auto& c : data.contacts) {
    const std::string id = new_uuid();
    auto done = conn.execute("INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, "
                             "tax_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, '', ?5, ?6, NULL, ?7, ?8)",
                             id, org, c.name, c.type, c.phone, c.address, now, now);
    if (!done) return Error{"Insert contact " + c.name + ": " + done.error().message};
    // Documents refer to contacts by the file's own ids, so each of those is mapped to the fresh
    // id stored here.
    contacts[c.id] = id;
  }
  for (const auto& p : data.products) {
    const std::string id = new_uuid();
    auto done = conn.execute("INSERT INTO products (id, organization_id, name, sku, unit, average_cost, "
                             "quantity_on_hand, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                             "1, ?8, ?9)",
                             id, org, p.name, p.sku, p.unit, p.price, *p.stock, now, now);
    if (!done) return Error{"Insert product " + p.name + ": " + done.error().message};
    // The product row already carries the quantity and the average cost; the opening movement is
    // given the same two figures, so the row and its stock history start out equal.
    BUKIRA_TRY(inventory::record_opening(db, org, id, *p.stock, p.price, inventory::StockKind::opening, now));
  }

  // The documents come before the journals, so that a journal booking one is
  // posted as its entry or its payment. The posting routine numbers the
  // entries in file order, from 1 after the wipe; their amounts and balance
  // were read with the rest of the file.
  BUKIRA_TRY_ASSIGN(auto documents, sample::ScenarioDocuments::write(conn, org, now, data, contacts));
  std::map<std::string, std::string> accounts;  // code -> id, as found or created
  for (size_t j = 0; j < data.journals.size(); ++j) {
    const auto& journal = data.journals[j];
    std::vector<ledger::PostingLine> lines;
    lines.reserve(journal.lines.size());
    for (const auto& line : journal.lines) {
      BUKIRA_TRY_ASSIGN(const std::string account_id, scenario_account(conn, org, now, line, accounts));
      // File order is kept because a JournalUse points at the money line by its index.
      lines.push_back({account_id, line.debit, line.credit, ""});
    }
    // uses runs parallel to data.journals, so it must hold an element for each journal.
    BUKIRA_TRY(documents.post(db, journal, uses[j], std::move(lines)));
  }

  if (!data.bank_transactions.empty()) {
    // Looked up after the journals, since one of them may have created the account. Without an
    // account of that code the bank part is left out and the import goes on.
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
        // Statement amounts are stored signed: 500 of type deposit or credit becomes 500, and 500
        // of another type becomes -500.
        const bool money_in = tx.type == "credit" || tx.type == "deposit";
        insert_tx.reset();
        insert_tx.bind_all(new_uuid(), bank_id, tx.date, tx.description, money_in ? tx.amount.value : -tx.amount.value, now);
        (void)insert_tx.run();  // a refused statement line is left out
      }
    }
  }
  return {};
}

}  // namespace

Result<std::string> import_sample_json(db::DbState& state, std::string json_content) {
  auto data = sample::read_sample_data(json_content);
  // Reading and both checks come before the lock, so a file they refuse does not touch the book.
  // uses refers to journals and documents by position, so the data must keep its order from here
  // on.
  if (!data) return Error{"Gagal parse JSON: " + data.error().message};
  BUKIRA_TRY(sample::check_sample_values(*data));
  BUKIRA_TRY_ASSIGN(const auto uses, sample::check_sample_books(*data));

  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Asked for before the wipe, so that a database without an organisation returns with nothing
  // deleted.
  auto org = sample::first_organization(conn);
  if (!org) return Error{sample::kNoOrganization};
  BUKIRA_TRY(sample::wipe_transaction_data(conn));
  BUKIRA_TRY(write_scenario(db, *org, now, *data, uses));
  // The one commit of the import: the wipe and the new data take effect together, and an error in
  // an earlier step returns before either does.
  BUKIRA_TRY(sample::commit_wipe(conn, tx));

  return "Berhasil import data sampel: " + std::to_string(data->contacts.size()) + " kontak, " +
         std::to_string(data->products.size()) + " produk, " + std::to_string(data->journals.size()) + " jurnal, " +
         std::to_string(data->invoices.size()) + " faktur, " + std::to_string(data->bills.size()) + " tagihan, " +
         std::to_string(data->bank_transactions.size()) + " transaksi bank.";
}

}  // namespace bukira::commands
