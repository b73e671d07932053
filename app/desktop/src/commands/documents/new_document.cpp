/*
 * Opens and closes the transaction a new invoice or bill is written in. begin_document hands back
 * the locked database, the open transaction, a fresh id and the number; the caller adds its rows,
 * and finish_document adds the audit row and commits. The two contact and product checks belong
 * between them, on the same connection.
 */
#include "commands/documents/new_document.h"

#include "commands/books/audit.h"
#include "commands/documents/document_payments.h"
#include "core/date.h"
#include "core/uuid.h"
#include "db/ownership.h"
#include "ledger/period_guard.h"

namespace bukira::commands {

Result<NewDocument> begin_document(db::DbState& state, const DocumentSeries& series, const std::string& organization_id,
                                   const std::string& date, const std::string& due_date) {
  BUKIRA_TRY(check_date(date));
  BUKIRA_TRY(check_date(due_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY(ledger::refuse_closed_date(conn, organization_id, date));
  NewDocument document{std::move(db), std::move(tx), new_uuid(), {}};
  // Read under the lock and transaction that will also store it, so two documents written here
  // cannot both find INV-0007 as the last and take INV-0008.
  BUKIRA_TRY_ASSIGN(document.number, next_document_number(conn, series, organization_id));
  BUKIRA_TRY(require_organization(conn, organization_id));
  return document;
}

Result<void> refuse_other_contact(db::Connection& conn, const std::string& contact_id,
                                  const std::string& organization_id) {
  return db::refuse_other_organization(conn, db::OwnedTable::contacts, contact_id, organization_id,
                                       "Kontak tidak ditemukan");
}

Result<void> refuse_other_product(db::Connection& conn, const std::string& product_id,
                                  const std::string& organization_id) {
  return db::refuse_other_organization(conn, db::OwnedTable::products, product_id, organization_id,
                                       "Produk tidak ditemukan");
}

Result<void> finish_document(NewDocument& document, const std::string& organization_id, std::string_view entity_type,
                             const std::string& description) {
  // Written ahead of the commit, so the audit row belongs to the document's own transaction.
  write_audit_log(document.db, organization_id, "create", entity_type, document.id, description);
  return document.tx.commit();
}

}  // namespace bukira::commands
