#pragma once
// What writing a new sales invoice or purchase bill shares: the line record
// the forms send, and the frame around each command's own rows (date checks,
// lock, transaction, number, organisation check, audit row, commit).

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "command/record.h"
#include "commands/documents/document_numbers.h"
#include "core/result.h"
#include "core/values.h"
#include "db/db_state.h"

namespace bukira::commands {

// One line of an invoice or a bill as the forms send it; each command reads
// it under its own record name.
template <command::FixedString Name>
struct DocumentLineInput {
  std::optional<std::string> product_id;
  std::string description;
  double quantity = 0;
  double unit_price = 0;

  static constexpr std::string_view record_name = Name.view();
  static constexpr auto fields() {
    using R = DocumentLineInput;
    using command::field;
    return std::tuple{field("product_id", &R::product_id), field("description", &R::description),
                      field("quantity", &R::quantity), field("unit_price", &R::unit_price)};
  }
};

// Reads every line's quantity and unit price through the value readers, then
// gives the document's total, quantity × unit price added up line by line,
// itself refused above the money ceiling. Every line amount is at most the
// total, since none is negative.
template <class Line>
Result<double> checked_total(std::vector<Line>& lines) {
  double total = 0;
  for (auto& line : lines) {
    BUKIRA_TRY_ASSIGN(line.quantity, check_quantity(line.quantity));
    BUKIRA_TRY_ASSIGN(line.unit_price, check_amount(line.unit_price));
    total += line.quantity * line.unit_price;
  }
  return check_amount(total);
}

// A new document being written: the locked database with its open
// transaction (rolled back unless finished), the document's new id and number.
struct NewDocument {
  db::Db db;
  db::Transaction tx;
  std::string id;
  std::string number;
};

// Refuses a date or due date that does not read, then locks the database,
// begins the transaction, refuses a date in a closed period, takes the next
// number of `series` and refuses an organisation id that names none.
Result<NewDocument> begin_document(db::DbState& state, const DocumentSeries& series, const std::string& organization_id,
                                   const std::string& date, const std::string& due_date);

// Refuse a contact or product of another organisation, with "Kontak tidak
// ditemukan" and "Produk tidak ditemukan". A missing one passes: an unknown
// contact is left to the foreign key, an unknown product to the line's own rule.
Result<void> refuse_other_contact(db::Connection& conn, const std::string& contact_id,
                                  const std::string& organization_id);
Result<void> refuse_other_product(db::Connection& conn, const std::string& product_id,
                                  const std::string& organization_id);

// The frame above, then the document's references within its organisation:
// the contact and every line's product.
template <class Line>
Result<NewDocument> begin_document(db::DbState& state, const DocumentSeries& series, const std::string& organization_id,
                                   const std::string& date, const std::string& due_date, const std::string& contact_id,
                                   const std::vector<Line>& lines) {
  BUKIRA_TRY_ASSIGN(auto document, begin_document(state, series, organization_id, date, due_date));
  auto& conn = document.db.conn();
  BUKIRA_TRY(refuse_other_contact(conn, contact_id, organization_id));
  for (const auto& line : lines) {
    if (line.product_id) BUKIRA_TRY(refuse_other_product(conn, *line.product_id, organization_id));
  }
  return document;
}

// Appends the creation's audit row for the document and commits.
Result<void> finish_document(NewDocument& document, const std::string& organization_id, std::string_view entity_type,
                             const std::string& description);

}  // namespace bukira::commands
