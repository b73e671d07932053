#include "commands/sales/contacts.h"

#include "commands/books/audit.h"
#include "commands/sales/contact_csv.h"
#include "core/uuid.h"
#include "db/deleted_rows.h"
#include "ledger/settlement.h"

namespace bukira::commands {

Result<std::vector<Contact>> list_contacts(db::DbState& state, std::string organization_id,
                                           std::optional<std::string> search,
                                           std::optional<std::string> contact_type) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // A balance is what the contact's documents still owe (ledger::balance_sql):
  // each open one's total less its payments that count, as its detail shows
  // (paid_and_remaining), less what payments put beyond a "paid" or voided
  // one (a credit, which may leave the balance below zero). The documents
  // are selected by contact alone; the indexes on contact_id and on the
  // payments' document keep this cheap for long lists.
  const auto balance = [](const char* documents, const char* payments, const char* document_column) {
    return "(SELECT COALESCE(SUM(" + ledger::balance_sql(payments, document_column, "d") + "), 0) FROM " +
           documents + " d WHERE d.contact_id = c.id)";
  };
  std::string sql = "SELECT c.id, c.organization_id, c.name, c.contact_type, c.email, c.phone, c.address, c.tax_id, " +
                    balance("invoices", "invoice_payments", "invoice_id") + ", " +
                    balance("bills", "bill_payments", "bill_id") + " FROM contacts c WHERE c.organization_id = ?1";
  int parameters = 1;
  if (search) sql += " AND c.name LIKE ?" + std::to_string(++parameters);
  if (contact_type) sql += " AND (c.contact_type = ?" + std::to_string(++parameters) + " OR c.contact_type = 'both')";
  sql += " ORDER BY c.name";

  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().prepare(sql));
  int index = 1;
  stmt.bind(index, organization_id);
  if (search) stmt.bind(++index, "%" + *search + "%");
  if (contact_type) stmt.bind(++index, *contact_type);

  return db::collect_rows<Contact>(stmt, command::read_record<Contact>);
}

Result<Contact> create_contact(db::DbState& state, CreateContactInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  Contact contact;
  static_cast<ContactDetails&>(contact) = static_cast<ContactDetails&&>(input);
  contact.id = new_uuid();
  contact.organization_id = std::move(input.organization_id);
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
  BUKIRA_TRY(db.conn().execute(
      "INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, tax_id, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
      contact.id, contact.organization_id, contact.name, contact.contact_type, contact.email, contact.phone,
      contact.address, contact.tax_id, now, now));
  write_audit_log(db, contact.organization_id, "create", "contact", contact.id, "Kontak: " + contact.name);
  BUKIRA_TRY(tx.commit());
  return contact;
}

Result<command::Nothing> update_contact(db::DbState& state, UpdateContactInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(db.conn().execute(
      "UPDATE contacts SET name = ?1, contact_type = ?2, email = ?3, phone = ?4, address = ?5, tax_id = ?6, "
      "updated_at = ?7 WHERE id = ?8",
      input.name, input.contact_type, input.email, input.phone, input.address, input.tax_id, db.timestamp(),
      input.id));
  return command::Nothing{};
}

Result<command::Nothing> delete_contact(db::DbState& state, std::string contact_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // The test and the delete share the write transaction, so a document
  // another window is writing for this contact is either seen or waits.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // A count that cannot be read counts as none: the foreign key still refuses
  // the delete of a contact that documents name.
  for (const char* sql : {"SELECT COUNT(*) FROM invoices WHERE contact_id = ?1",
                          "SELECT COUNT(*) FROM bills WHERE contact_id = ?1"}) {
    if (auto count = conn.query_int(sql, contact_id); count && *count > 0) return Error{kContactHasDocuments};
  }
  // Kept when another installation may hold the contact and have used it
  // meanwhile: the pull that brings that use puts it back. A contact that
  // never left this book leaves nothing (db/deleted_rows.h).
  BUKIRA_TRY(db::keep_deleted_row(conn, db::DeletedKind::contact, contact_id, db::DeletedBy::this_installation,
                                  db.timestamp()));
  BUKIRA_TRY(conn.execute("DELETE FROM contacts WHERE id = ?1", contact_id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

Result<CsvImportResult> import_contacts_csv(db::DbState& state, ImportContactsInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto csv, read_contact_csv(input.csv_content));

  CsvImportResult result;
  result.skipped = csv.skipped;
  auto& conn = db.conn();
  // One transaction for the whole text: a refused line undoes only its own
  // statement, and a crash halfway leaves no half-imported file behind.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(auto insert,
                    conn.prepare("INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, "
                                 "address, tax_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, "
                                 "?8, ?9)"));
  for (const auto& row : csv.rows) {
    if (row.refused) {
      result.errors.push_back(line_failure(row.line_number, *row.refused));
      continue;
    }
    insert.reset();
    insert.bind_all(new_uuid(), input.organization_id, row.name, row.contact_type, row.email, row.phone, row.address,
                    now, now);
    if (auto done = insert.run(); done) {
      ++result.imported;
    } else {
      // A refused row leaves the transaction open; anything that ended it
      // (a full disk, an I/O error) ends the import too.
      if (!conn.in_transaction()) return std::move(done).error();
      result.errors.push_back(line_failure(row.line_number, done.error().message));
    }
  }
  BUKIRA_TRY(tx.commit());
  return result;
}

}  // namespace bukira::commands
