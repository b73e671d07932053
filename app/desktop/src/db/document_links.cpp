#include "db/document_links.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/uuid.h"
#include "db/account_codes.h"

namespace bukira::db {

namespace {

// One kind of document; table and column names are this program's own.
struct Kind {
  const char* table;
  const char* number_column;
  const char* payment_table;
  const char* document_column;
  const char* own_source;        // the source type of its own entry
  std::string_view own_name;     // its own entry's description, before the number
  const char* own_account;       // the account its payments move
  bool payments_credit_it;       // an invoice's payments credit receivables
};

constexpr std::array<Kind, 2> kKinds{{
    {"invoices", "invoice_number", "invoice_payments", "invoice_id", "invoice", "Faktur ", chart::kReceivables,
     true},
    {"bills", "bill_number", "bill_payments", "bill_id", "bill", "Pembelian ", chart::kTradePayables, false},
}};

constexpr std::string_view kSettlementName = "Pelunasan ";
constexpr std::string_view kVoidedMark = "[BATAL] ";

enum class Role { own_entry, payment };

struct Entry {
  std::string id;
  std::string organization_id;
  std::string description;
  bool voided = false;
  std::string date;
  std::string created_at;
};

struct Document {
  const Kind* kind;
  std::string id;
  double total = 0;
};

// The documents of one kind, numbered `number` in the organisation and
// written in the run that wrote the entry.
Result<std::vector<Document>> documents_named(Connection& conn, const Kind& kind, const Entry& entry,
                                              std::string_view number) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string("SELECT id, total_amount FROM ") + kind.table +
                                              " WHERE organization_id = ?1 AND " + kind.number_column +
                                              " = ?2 AND created_at = ?3",
                                          entry.organization_id, std::string(number), entry.created_at));
  std::vector<Document> found;
  BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto id, row.text(0));
    BUKIRA_TRY_ASSIGN(const double total, row.real(1));
    found.push_back({&kind, std::move(id), total});
    return {};
  }));
  return found;
}

// The one document the entry's description names, and as what.
Result<std::optional<std::pair<Role, Document>>> named_document(Connection& conn, const Entry& entry) {
  using Found = std::optional<std::pair<Role, Document>>;
  std::string_view name = entry.description;
  if (entry.voided) {
    if (!name.starts_with(kVoidedMark)) return Found{};
    name.remove_prefix(kVoidedMark.size());
  }
  std::vector<Document> documents;
  Role role = Role::own_entry;
  if (name.starts_with(kSettlementName)) {
    role = Role::payment;
    for (const auto& kind : kKinds) {
      BUKIRA_TRY_ASSIGN(auto found, documents_named(conn, kind, entry, name.substr(kSettlementName.size())));
      documents.insert(documents.end(), found.begin(), found.end());
    }
  } else {
    for (const auto& kind : kKinds) {
      if (!name.starts_with(kind.own_name)) continue;
      BUKIRA_TRY_ASSIGN(documents, documents_named(conn, kind, entry, name.substr(kind.own_name.size())));
    }
  }
  if (documents.size() != 1) return Found{};
  return Found{std::pair{role, std::move(documents.front())}};
}

// Whether a document or a payment already names the entry.
Result<bool> entry_named(Connection& conn, const std::string& entry_id) {
  for (const auto& kind : kKinds) {
    for (const char* table : {kind.table, kind.payment_table}) {
      BUKIRA_TRY_ASSIGN(const int64_t named,
                        conn.query_int(std::string("SELECT EXISTS (SELECT 1 FROM ") + table +
                                           " WHERE journal_entry_id = ?1)",
                                       entry_id));
      if (named) return true;
    }
  }
  return false;
}

// Payment rows of the document: all of them, or those whose entry is not voided.
Result<int64_t> payments_of(Connection& conn, const Document& document, bool counting_only) {
  std::string sql = std::string("SELECT COUNT(*) FROM ") + document.kind->payment_table + " p WHERE p." +
                    document.kind->document_column + " = ?1";
  if (counting_only) {
    sql += " AND NOT EXISTS (SELECT 1 FROM journal_entries v WHERE v.id = p.journal_entry_id AND v.source_type = "
           "'voided')";
  }
  return conn.query_int(sql, document.id);
}

// Whether the entry settles the document whole: two lines, one of them
// moving the document's own account by exactly its total on the side a
// payment moves it.
Result<bool> settles_whole(Connection& conn, const Entry& entry, const Document& document) {
  const Kind& kind = *document.kind;
  const char* side = kind.payments_credit_it ? "l.credit_amount" : "l.debit_amount";
  const char* other = kind.payments_credit_it ? "l.debit_amount" : "l.credit_amount";
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query(std::string("SELECT COUNT(*), COALESCE(SUM(a.code = ?2), 0), COALESCE(SUM(CASE WHEN "
                                           "a.code = ?2 THEN ") +
                                   side + " END), 0), COALESCE(SUM(CASE WHEN a.code = ?2 THEN " + other +
                                   " END), 0) FROM journal_lines l JOIN accounts a ON a.id = l.account_id WHERE "
                                   "l.journal_entry_id = ?1",
                               entry.id, std::string(kind.own_account)));
  BUKIRA_TRY(stmt.first_row());
  return stmt.integer_or_zero(0) == 2 && stmt.integer_or_zero(1) == 1 && stmt.real_or_zero(2) == document.total &&
         stmt.real_or_zero(3) == 0;
}

Result<void> link_payment(Connection& conn, const Entry& entry, const Document& document) {
  BUKIRA_TRY_ASSIGN(const int64_t payments, payments_of(conn, document, false));
  if (payments > 0) return {};
  BUKIRA_TRY_ASSIGN(const bool whole, settles_whole(conn, entry, document));
  if (!whole) return {};
  const Kind& kind = *document.kind;
  BUKIRA_TRY(conn.execute(std::string("INSERT INTO ") + kind.payment_table + " (id, " + kind.document_column +
                              ", organization_id, amount, date, journal_entry_id, notes, created_at) VALUES (?1, ?2, "
                              "?3, ?4, ?5, ?6, NULL, ?7)",
                          name_uuid("document-payment\n" + entry.id), document.id, entry.organization_id,
                          document.total, entry.date, entry.id, entry.created_at));
  BUKIRA_TRY(conn.execute("UPDATE journal_entries SET source_type = ?1, source_id = ?2 WHERE id = ?3",
                          entry.voided ? "voided" : "payment", document.id, entry.id));
  // Its only payment: the document is paid while it counts.
  BUKIRA_TRY(conn.execute(std::string("UPDATE ") + kind.table + " SET status = ?1 WHERE id = ?2",
                          entry.voided ? "unpaid" : "paid", document.id));
  return {};
}

Result<void> link_own_entry(Connection& conn, const Entry& entry, const Document& document) {
  const Kind& kind = *document.kind;
  BUKIRA_TRY_ASSIGN(const int64_t unlinked,
                    conn.query_int(std::string("SELECT COUNT(*) FROM ") + kind.table +
                                       " WHERE id = ?1 AND journal_entry_id IS NULL",
                                   document.id));
  if (!unlinked) return {};
  // A document cannot stand voided while payments of it count.
  if (entry.voided) {
    BUKIRA_TRY_ASSIGN(const int64_t counting, payments_of(conn, document, true));
    if (counting > 0) return {};
  }
  BUKIRA_TRY(conn.execute(std::string("UPDATE ") + kind.table + " SET journal_entry_id = ?1 WHERE id = ?2", entry.id,
                          document.id));
  BUKIRA_TRY(conn.execute("UPDATE journal_entries SET source_type = ?1, source_id = ?2 WHERE id = ?3",
                          entry.voided ? "voided" : kind.own_source, document.id, entry.id));
  return {};
}

}  // namespace

Result<void> link_named_documents(Connection& conn) {
  // The import's entries carry no source; every poster of this version
  // gives one, and a linked entry names its document.
  std::vector<Entry> entries;
  {
    // Two look-ups of the entries' source index, so that a book of many
    // entries reads only these.
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT id, organization_id, description, source_type, date, created_at "
                                              "FROM journal_entries WHERE source_id IS NULL AND source_type IS NULL "
                                              "UNION ALL SELECT id, organization_id, description, source_type, date, "
                                              "created_at FROM journal_entries WHERE source_id IS NULL AND "
                                              "source_type = 'voided'"));
    BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
      auto id = row.text(0);
      auto org = row.text(1);
      auto description = row.text(2);
      auto source = row.optional_text(3);
      auto date = row.text(4);
      auto created = row.text(5);
      // A row that cannot be read is left as it is.
      if (id && org && description && source && date && created) {
        entries.push_back({std::move(*id), std::move(*org), std::move(*description), source->has_value(),
                           std::move(*date), std::move(*created)});
      }
      return {};
    }));
  }

  // Each document's entries by role; only a name held by one entry links.
  std::map<std::pair<std::string, Role>, std::vector<std::pair<const Entry*, Document>>> named;
  for (const auto& entry : entries) {
    BUKIRA_TRY_ASSIGN(auto found, named_document(conn, entry));
    if (!found) continue;
    BUKIRA_TRY_ASSIGN(const bool taken, entry_named(conn, entry.id));
    if (taken) continue;
    named[{found->second.id, found->first}].emplace_back(&entry, std::move(found->second));
  }
  // Payments first: whether a voided own entry may link depends on them.
  for (const Role role : {Role::payment, Role::own_entry}) {
    for (const auto& [key, candidates] : named) {
      if (key.second != role || candidates.size() != 1) continue;
      const auto& [entry, document] = candidates.front();
      BUKIRA_TRY(role == Role::payment ? link_payment(conn, *entry, document) : link_own_entry(conn, *entry, document));
    }
  }
  return {};
}

}  // namespace bukira::db
