#include "commands/sync/pulled_values.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/date.h"
#include "core/money.h"
#include "core/text_limits.h"
#include "core/values.h"
#include "ledger/line_check.h"
#include "ledger/posting.h"

namespace bukira::commands::pulled {

namespace {

using command::Json;

// A value as a refusal shows it: a number kept as its text, as written.
std::string as_written(const Json& value) {
  const std::string_view kept = command::kept_number_text(value);
  return kept.empty() ? value.dump() : std::string(kept);
}

// A whole number from 1 that fits 64 bits: entries are numbered from 1 in
// each organisation.
bool is_entry_number(const Json* m) {
  return m && m->is_number_integer() && *m >= 1 && (!m->is_number_unsigned() || m->get<uint64_t>() <= INT64_MAX);
}

// Reads the members of one object, each through the reader of its kind, and
// keeps the first refusal; what follows a refusal is still read, and dropped.
class Members {
 public:
  explicit Members(const Json& data) : data_(data) {}

  std::string text(const char* key) {
    const Json* m = member(key);
    if (!m || !m->is_string()) return {};
    measure(key, m->get_ref<const std::string&>());
    return m->get<std::string>();
  }

  std::optional<std::string> optional_text(const char* key) {
    const Json* m = member(key);
    if (!m || !m->is_string()) return std::nullopt;
    return text(key);
  }

  std::string date(const char* key) {
    std::string value = text(key);
    keep(check_date(value));
    return value;
  }

  double amount(const char* key) { return read(key, check_amount, "Jumlah tidak valid: "); }
  double sen_amount(const char* key) { return read(key, check_stored_sen_amount, "Jumlah tidak valid: "); }
  double quantity_on_hand(const char* key) {
    return read(key, check_quantity_on_hand, "Kuantitas tidak valid: ");
  }
  std::optional<double> optional_quantity_on_hand(const char* key) {
    const Json* m = member(key);
    if (!m || m->is_null()) return std::nullopt;
    return quantity_on_hand(key);
  }

  // 0 or 1, given as a number; missing, 0.
  int64_t zero_or_one(const char* key) {
    const Json* m = member(key);
    if (!m) return 0;
    if (m->is_number_integer() && (*m == 0 || *m == 1)) return m->get<int64_t>();
    refuse(Error{"Nilai " + std::string(key) + " tidak valid: " + as_written(*m)});
    return 0;
  }

  int64_t flag(const char* key) {
    const Json* m = member(key);
    if (!m || !command::number_value(*m)) return 1;
    if (m->is_number_integer() && (*m == 0 || *m == 1)) return m->get<int64_t>();
    refuse(Error{"Nilai " + std::string(key) + " tidak valid: " + as_written(*m)});
    return 1;
  }

  int64_t entry_number() {
    const Json* m = member("entry_number");
    if (is_entry_number(m)) return m->get<int64_t>();
    refuse(Error{"Nomor jurnal tidak valid: " + (m ? as_written(*m) : std::string("0"))});
    return 0;
  }

  Stamps stamps() { return {text("created_at"), text("updated_at")}; }

  // A text that must be one of the table's own words; refused with
  // `refusal` and the text as given.
  std::string one_of(const char* key, std::initializer_list<std::string_view> words, const char* refusal) {
    std::string value = text(key);
    if (std::find(words.begin(), words.end(), value) == words.end()) refuse(Error{refusal + value});
    return value;
  }

  const Json* member(const char* key) const {
    if (!data_.is_object()) return nullptr;
    auto it = data_.find(key);
    return it == data_.end() ? nullptr : &*it;
  }

  void refuse(Error error) {
    if (!refusal_) refusal_ = std::move(error);
  }

  void keep(Result<void> checked) {
    if (!checked) refuse(std::move(checked).error());
  }

  // The objects of a list (an entry's lines, a document's payments), each
  // read by `read` from its members and its id; one whose `id` is not a
  // non-empty text is left out, unread. The first value refused among them
  // refuses this object.
  template <class T, class Read>
  std::vector<T> items(const Json& list, Read&& read) {
    std::vector<T> out;
    out.reserve(list.size());
    for (const Json& item : list) {
      Members members(item);
      std::string id = members.text("id");
      if (id.empty()) continue;
      out.push_back(read(members, std::move(id)));
      if (members.refusal_) refuse(std::move(*members.refusal_));
    }
    return out;
  }

  template <class T>
  Result<T> finish(T value) {
    if (refusal_) return std::move(*refusal_);
    return value;
  }

 private:
  // A missing number reads as 0; one given as anything but a JSON number (a
  // text of digits, null, true) is refused in the reader's words, as a value
  // no form could have typed. The reader is given the number with the text
  // it was kept as, if any (reply/json.h), so money is judged as written.
  template <class Reader>
  double read(const char* key, Reader reader, const char* refusal) {
    const Json* m = member(key);
    if (!m) return 0.0;
    const auto value = command::number_value(*m);
    if (!value) {
      refuse(Error{refusal + as_written(*m)});
      return 0.0;
    }
    auto checked = reader(EnteredAmount(*value, std::string(command::kept_number_text(*m))));
    if (!checked) {
      refuse(std::move(checked).error());
      return *value;
    }
    return *checked;
  }

  void measure(const char* key, const std::string& value) {
    if (auto refused = overlong(key, value)) refuse(std::move(*refused));
  }

  const Json& data_;
  std::optional<Error> refusal_;
};

// The totals of the lines the entry keeps: of two lines under one id, the later.
std::pair<double, double> kept_totals(const std::vector<Line>& lines) {
  double debit = 0;
  double credit = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool replaced = false;
    for (size_t j = i + 1; j < lines.size() && !replaced; ++j) replaced = lines[j].id == lines[i].id;
    if (replaced) continue;
    debit += lines[i].debit;
    credit += lines[i].credit;
  }
  return {debit, credit};
}

// Whether the entry is a stock count's, voided or not, or the reversal of
// one, carrying the count's movements: one or more, each a count (for the
// reversal, each taking one back). A count posts its entry whatever its
// differences are worth, so products at no cost, or gains and losses that
// net to nothing, give it lines of 0; no other entry may carry them.
bool carries_a_count(const Entry& e, const Json* movements) {
  using inventory::StockKind;
  std::optional<StockKind> kind;
  if ((e.source_type == "adjustment" || e.source_type == "voided") && !e.source_id) kind = StockKind::count;
  if (e.source_type == "reversal") kind = StockKind::reversal;
  if (!kind || !movements || !movements->is_array() || movements->empty()) return false;
  return std::all_of(movements->begin(), movements->end(), [&](const Json& m) {
    const Json* text = m.is_object() && m.contains("kind") ? &m["kind"] : nullptr;
    return text && text->is_string() && inventory::read_stock_kind(text->get<std::string>()) == kind;
  });
}

}  // namespace

Result<Account> read_account(const Json& data) {
  Members m(data);
  Account a{
      m.text("organization_id"),
      m.text("code"),
      m.text("name"),
      m.one_of("account_type", {"asset", "liability", "equity", "revenue", "expense"}, "Jenis akun tidak valid: "),
      m.optional_text("parent_id"),
      m.flag("is_active"),
      m.stamps()};
  return m.finish(std::move(a));
}

Result<Contact> read_contact(const Json& data) {
  Members m(data);
  Contact c{m.text("organization_id"),
            m.text("name"),
            m.one_of("contact_type", {"customer", "supplier", "both"}, "Jenis kontak tidak valid: "),
            m.optional_text("email"),
            m.optional_text("phone"),
            m.optional_text("address"),
            m.optional_text("tax_id"),
            m.stamps()};
  return m.finish(std::move(c));
}

Result<Product> read_product(const Json& data) {
  Members m(data);
  Product p{m.text("organization_id"), m.text("name"),
            m.optional_text("sku"),    m.text("unit"),
            m.amount("average_cost"),  m.quantity_on_hand("quantity_on_hand"),
            m.flag("is_active"),       m.stamps(),
            m.optional_text("category"), m.amount("selling_price")};
  return m.finish(std::move(p));
}

Result<Entry> read_entry(const Json& data) {
  Members m(data);
  Entry e;
  e.organization_id = m.text("organization_id");
  e.entry_number = m.entry_number();
  e.date = m.date("date");
  e.description = m.text("description");
  e.source_type = m.optional_text("source_type");
  e.source_id = m.optional_text("source_id");
  e.is_posted = m.flag("is_posted");
  e.stamps = m.stamps();
  const Json* lines = m.member("lines");
  e.carries_lines = lines && lines->is_array();
  if (e.carries_lines) {
    e.lines = m.items<Line>(*lines, [](Members& l, std::string id) {
      Line line{std::move(id),
                l.text("account_id"),
                l.sen_amount("debit_amount"),
                l.sen_amount("credit_amount"),
                l.optional_text("description"),
                l.optional_text("account_code")};
      if (line.debit > 0 && line.credit > 0) l.refuse(Error{kLineOnBothSides});
      return line;
    });
    // As a typed entry is checked: the balance first, then some value, of a
    // sen at least; a count's lines, as its poster writes them, may be 0.
    const auto [debit, credit] = kept_totals(e.lines);
    m.keep(ledger::refuse_unbalanced(debit, credit));
    const bool worth_nothing_allowed = !e.lines.empty() && debit == 0 && carries_a_count(e, m.member("stock_movements"));
    if (!(round_to_sen(debit) > 0) && !worth_nothing_allowed) m.refuse(Error{ledger::kEntryNoValue});
  }
  return m.finish(std::move(e));
}

Result<Document> read_document(const Json& data, const char* number_key, const char* no_value) {
  Members m(data);
  Document d;
  d.organization_id = m.text("organization_id");
  d.number = m.text(number_key);
  d.contact_id = m.text("contact_id");
  d.date = m.date("date");
  d.due_date = m.date("due_date");
  d.status = m.one_of("status", {"unpaid", "partial", "paid"}, "Status tidak valid: ");
  d.total_amount = m.sen_amount("total_amount");
  if (auto valued = check_has_value(d.total_amount, no_value); !valued) m.refuse(std::move(valued).error());
  d.journal_entry_id = m.optional_text("journal_entry_id");
  d.notes = m.optional_text("notes");
  d.stamps = m.stamps();
  d.category = m.optional_text("category");
  if (const Json* payments = m.member("payments"); payments && payments->is_array()) {
    d.payments = m.items<Payment>(*payments, [](Members& p, std::string id) {
      Payment payment{std::move(id), p.sen_amount("amount"), p.date("date"), p.optional_text("journal_entry_id"),
                      p.text("created_at")};
      if (!(payment.amount > 0)) p.refuse(Error{ledger::kPaymentNoValue});
      return payment;
    });
  }
  return m.finish(std::move(d));
}

std::optional<int64_t> carried_entry_number(const Json& data) {
  const Json* m = Members(data).member("entry_number");
  if (!is_entry_number(m)) return std::nullopt;
  return m->get<int64_t>();
}

std::optional<std::string> carried_document_number(const Json& data, const char* number_key) {
  const Json* m = Members(data).member(number_key);
  if (!m || !m->is_string()) return std::nullopt;
  const auto& text = m->get_ref<const std::string&>();
  if (text.empty() || overlong(number_key, text)) return std::nullopt;
  return text;
}

Result<std::optional<std::vector<Movement>>> read_movements(const Json& data) {
  Members m(data);
  const Json* list = m.member("stock_movements");
  if (!list || !list->is_array()) return std::optional<std::vector<Movement>>{};
  auto movements = m.items<Movement>(*list, [](Members& v, std::string id) {
    Movement movement{id,
                      v.text("product_id"),
                      v.quantity_on_hand("quantity"),
                      v.amount("unit_cost"),
                      v.zero_or_one("enters_average"),
                      inventory::StockKind::sale,
                      v.text("created_at"),
                      v.optional_quantity_on_hand("counted"),
                      v.optional_text("reverses")};
    if (movement.product_id.empty()) v.refuse(Error{"Pergerakan stok tanpa produk"});
    const std::string kind = v.text("kind");
    if (const auto known = inventory::read_stock_kind(kind)) {
      movement.kind = *known;
    } else {
      v.refuse(Error{"Jenis pergerakan stok tidak dikenal: " + kind});
    }
    return movement;
  });
  return m.finish(std::optional<std::vector<Movement>>{std::move(movements)});
}

}  // namespace bukira::commands::pulled
