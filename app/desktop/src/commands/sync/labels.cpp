#include "commands/sync/labels.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/utf8.h"

namespace bukira::commands::remote_apply {

namespace {

using command::Json;

// A text member of the data; empty when missing or not a text.
std::string member_text(const Json& data, const char* key) {
  if (!data.is_object()) return {};
  auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A name of any length a record may carry, cut to what a line of text can
// show: a label stands at the head of a sentence.
constexpr size_t kLabelCharacters = 80;

std::string shortened(std::string_view name) {
  size_t at = 0;
  for (size_t characters = 0; at < name.size(); ++characters) {
    if (characters == kLabelCharacters) return std::string(name.substr(0, at)) + "…";
    at += std::max<size_t>(1, utf8_sequence_length(name, at));
  }
  return std::string(name);
}

std::string joined(std::string_view noun, const std::string& name, const char* unnamed) {
  return std::string(noun) + " " + (name.empty() ? std::string(unnamed) : shortened(name));
}

// "Jurnal #12 (Faktur INV-0003)": the number when it has one, the
// description when it has one.
std::string entry_label(int64_t number, const std::string& description) {
  std::string label = "Jurnal";
  if (number > 0) label += " #" + std::to_string(number);
  if (!description.empty()) label += " (" + description + ")";
  return label == "Jurnal" ? "Jurnal tanpa nomor" : label;
}

struct Kind {
  std::string_view type;
  std::string_view noun;
  const char* stored;  // the row's name or number by its id (an account's: ?2, its organisation)
  const char* member;  // the same in a record's data; none for an account, which has two
  const char* unnamed;
};

constexpr std::array<Kind, 5> kKinds{{
    {"contact", "Kontak", "SELECT name FROM contacts WHERE id = ?1", "name", "tanpa nama"},
    {"product", "Produk", "SELECT name FROM products WHERE id = ?1", "name", "tanpa nama"},
    {"invoice", "Faktur", "SELECT invoice_number FROM invoices WHERE id = ?1", "invoice_number", "tanpa nomor"},
    {"bill", "Tagihan", "SELECT bill_number FROM bills WHERE id = ?1", "bill_number", "tanpa nomor"},
    {"account", "Akun",
     "SELECT code || ' ' || name FROM accounts WHERE id = ?1 UNION ALL SELECT a.code || ' ' || a.name FROM "
     "account_aliases x JOIN accounts a ON a.id = x.account_id WHERE x.organization_id = ?2 AND x.remote_id = ?1",
     nullptr, "tanpa kode"},
}};

}  // namespace

Result<std::string> record_label(db::Connection& conn, const std::optional<std::string>& organization_id,
                                 const std::string& entity_type, const std::string& entity_id, const Json& data) {
  if (entity_type == "journal_entry") {
    BUKIRA_TRY_ASSIGN(auto stmt,
                      conn.query("SELECT entry_number, description FROM journal_entries WHERE id = ?1", entity_id));
    BUKIRA_TRY_ASSIGN(bool found, stmt.step());
    if (found) return entry_label(stmt.integer_or_zero(0), shortened(stmt.text_or_empty(1)));
    int64_t number = 0;
    if (data.is_object()) {
      auto it = data.find("entry_number");
      if (it != data.end() && it->is_number_integer() && *it >= 1 &&
          (!it->is_number_unsigned() || it->get<uint64_t>() <= INT64_MAX)) {
        number = it->get<int64_t>();
      }
    }
    return entry_label(number, shortened(member_text(data, "description")));
  }
  for (const Kind& kind : kKinds) {
    if (kind.type != entity_type) continue;
    auto query = kind.member ? conn.query(kind.stored, entity_id) : conn.query(kind.stored, entity_id, organization_id);
    BUKIRA_TRY_ASSIGN(auto stmt, std::move(query));
    BUKIRA_TRY_ASSIGN(bool found, stmt.step());
    std::string name = found ? stmt.text_or_empty(0) : std::string();
    if (!found && kind.member) name = member_text(data, kind.member);
    if (!found && !kind.member) {
      // An account's code and name, as the record gives them.
      name = member_text(data, "code");
      const std::string account_name = member_text(data, "name");
      if (!name.empty() && !account_name.empty()) name += " " + account_name;
    }
    return joined(kind.noun, name, kind.unnamed);
  }
  return std::string("Data ") + entity_type;
}

std::string in_sentence(std::string_view label) {
  std::string out(label);
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

}  // namespace bukira::commands::remote_apply
