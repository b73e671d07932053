#pragma once
// What writing a new sales invoice or purchase bill shares: the line record
// the forms send, the frame around each command's own rows (date checks,
// lock, transaction, number, organisation check, audit row, commit), and the
// one path that writes either kind from its DocumentBook.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/documents/document_numbers.h"
#include "core/result.h"
#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/db_state.h"
#include "ledger/posting.h"
#include "reply/record.h"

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
// gives the document's total: quantity × unit price added up line by line,
// rounded to the sen (half away from zero), as its entry posts it and its
// contact owes it; 3 × 333,333 is 1.000,00. The lines keep their precision.
// The total is refused above the money ceiling; every line amount is at most
// the sum, since none is negative.
template <class Line>
Result<double> checked_total(std::vector<Line>& lines) {
  double total = 0;
  for (auto& line : lines) {
    BUKIRA_TRY_ASSIGN(line.quantity, check_quantity(line.quantity));
    BUKIRA_TRY_ASSIGN(line.unit_price, check_amount(line.unit_price));
    total += line.quantity * line.unit_price;
  }
  return check_amount(round_to_sen(total));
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

// A line of a new document as it is stored (and as an invoice replies it,
// with the product's name where the product could be read).
struct DocumentLine {
  std::string id;
  std::optional<std::string> product_id;
  std::optional<std::string> product_name;
  std::string description;
  double quantity = 0;
  double unit_price = 0;
  double amount = 0;

  static constexpr auto fields() {
    using R = DocumentLine;
    using command::field;
    return std::tuple{field("id", &R::id),
                      field("product_id", &R::product_id),
                      field("product_name", &R::product_name),
                      field("description", &R::description),
                      field("quantity", &R::quantity),
                      field("unit_price", &R::unit_price),
                      field("amount", &R::amount)};
  }
};

// A document as write_document wrote it.
struct WrittenDocument {
  std::string id;
  std::string number;
  double total = 0;
  std::vector<DocumentLine> lines;
  std::string entry_id;    // its journal entry
  std::string created_at;  // also its updated_at, the entry's time stamp
  // Where each line's goods leave the stock, as its entry books them; none
  // for a line that moves none.
  struct LineStock {
    double unit_cost = 0;
    std::string created_at;  // its movement's place in the product's log
  };
  std::vector<std::optional<LineStock>> line_stock;
};

// What tells one kind of new document from the other: its numbers, texts and
// line table, and the steps that differ. Table and column names are this
// program's own.
template <class Input>
struct DocumentBook {
  const DocumentSeries& numbers;
  const char* entity_type;        // "invoice": the audit row's entity and the entry's source type
  const char* entry_description;  // followed by the number
  const char* audit_description;  // followed by the number
  const char* no_value;           // the refusal of a total of 0
  // ?1 id, ?2 the document, ?3 product, ?4 description, ?5 quantity, ?6 unit price, ?7 amount.
  const char* insert_line;
  // The entry's lines; may note what it read on the document's lines.
  Result<std::vector<ledger::PostingLine>> (*post)(db::Db& db, const Input& input, WrittenDocument& document);
  // The document's own row, once its entry is posted.
  Result<void> (*insert)(db::Connection& conn, const Input& input, const WrittenDocument& document);
  // What the stored document's lines do to the stock of the products they name.
  Result<void> (*stock)(db::Db& db, const Input& input, const WrittenDocument& document);
};

// Writes a new document in one transaction: reads every line's quantity and
// price and the total (checked_total), refuses a total worth less than a sen
// with `book.no_value`, begins the document (begin_document,
// its contact and products within its organisation), posts its entry
// ("{entry_description}{number}", source `entity_type`, the lines of
// `book.post`), inserts its row and lines, then takes its lines' stock step,
// and finishes it with the audit row "{audit_description}{number}".
template <class Input>
Result<WrittenDocument> write_document(db::DbState& state, const DocumentBook<Input>& book, Input& input) {
  BUKIRA_TRY_ASSIGN(const double total, checked_total(input.lines));
  BUKIRA_TRY(check_has_value(total, book.no_value));
  BUKIRA_TRY_ASSIGN(auto document, begin_document(state, book.numbers, input.organization_id, input.date,
                                                  input.due_date, input.contact_id, input.lines));
  auto& conn = document.db.conn();
  // The entry's time stamp is taken first: the lines read the stock as it
  // stands at the point of the log where the document's movements go.
  WrittenDocument written{document.id, document.number, total, {}, {}, document.db.timestamp()};
  written.lines.reserve(input.lines.size());
  for (const auto& line : input.lines) {
    written.lines.push_back({new_uuid(), line.product_id, std::nullopt, line.description, line.quantity,
                             line.unit_price, line.quantity * line.unit_price});
  }

  BUKIRA_TRY_ASSIGN(auto entry_lines, book.post(document.db, input, written));
  const ledger::NewEntry entry{input.organization_id, input.date,        book.entry_description + written.number,
                               book.entity_type,      written.id,        std::move(entry_lines),
                               std::nullopt,          written.created_at};
  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(document.db, entry));
  written.entry_id = std::move(posted.id);
  written.created_at = std::move(posted.created_at);
  BUKIRA_TRY(book.insert(conn, input, written));

  BUKIRA_TRY_ASSIGN(auto* insert_line, conn.cached(book.insert_line));
  for (const auto& line : written.lines) {
    const db::ResetOnExit reset(*insert_line);
    insert_line->bind_all(line.id, written.id, line.product_id, line.description, line.quantity, line.unit_price,
                          line.amount);
    BUKIRA_TRY(insert_line->run());
  }
  BUKIRA_TRY(book.stock(document.db, input, written));
  BUKIRA_TRY(finish_document(document, input.organization_id, book.entity_type,
                             book.audit_description + written.number));
  return written;
}

}  // namespace bukira::commands
