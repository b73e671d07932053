// The reading and decoding of `apply_remote_changes` input over arbitrary
// JSON texts, through the reader of a call's arguments (reply/json.h): a
// record list is read whole or refused with a reason, never half-read. Each
// record's data then reads through the readers of its kind, or is refused
// with a reason; what reads is what the apply may store: every amount,
// quantity, date, flag, number and text within its reader, and an entry's
// lines balanced and of some value, and the stock movements a record carries
// each within the readers of its quantity and cost.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "command/remote_changes.h"
#include "commands/sync/pulled_values.h"
#include "commands/sync/sync.h"
#include "core/date.h"
#include "core/money.h"
#include "core/text_limits.h"
#include "core/values.h"
#include "ledger/line_check.h"
#include "reply/decode.h"
#include "reply/json.h"

namespace {

using namespace bukira;
using namespace bukira::commands;

void require(bool promise) {
  if (!promise) __builtin_trap();
}

void text(std::string_view key, const std::string& value) { require(!overlong(key, value)); }
void text(std::string_view key, const std::optional<std::string>& value) {
  if (value) text(key, *value);
}
void stamps(const pulled::Stamps& s) {
  text("created_at", s.created_at);
  text("updated_at", s.updated_at);
}
void amount(double value) { require(check_amount(value) && *check_amount(value) == value); }
void sen_amount(double value) { require(check_sen_amount(value) && *check_sen_amount(value) == value); }
void date(const std::string& value) { require(static_cast<bool>(check_date(value))); }
void flag(int64_t value) { require(value == 0 || value == 1); }

// Refused with a reason, or read within every reader.
template <class T>
const T* read_or_refused(const Result<T>& read) {
  if (!read) {
    require(!read.error().message.empty());
    return nullptr;
  }
  return &*read;
}
// The read must outlive the pointer.
template <class T>
const T* read_or_refused(const Result<T>&& read) = delete;

// The stock movements an entry's or a product's record carries.
void movements(const command::Json& data) {
  auto read = pulled::read_movements(data);
  auto* list = read_or_refused(read);
  if (!list || !*list) return;
  for (const auto& m : **list) {
    require(!m.id.empty() && !m.product_id.empty());
    require(static_cast<bool>(check_quantity_on_hand(m.quantity)));
    amount(m.unit_cost), flag(m.enters_average), text("created_at", m.created_at);
    require(!inventory::kind_text(m.kind).empty());
  }
}

void check(const RemoteRecord& record) {
  const command::Json& data = *record.data;
  const std::string& type = record.entity_type;
  if (type == "product" || type == "journal_entry") movements(data);
  if (type == "account") {
    if (auto read = pulled::read_account(data); auto* a = read_or_refused(read)) {
      text("code", a->code), text("name", a->name), text("parent_id", a->parent_id), flag(a->is_active);
      stamps(a->stamps);
    }
  } else if (type == "contact") {
    if (auto read = pulled::read_contact(data); auto* c = read_or_refused(read)) {
      text("name", c->name), text("address", c->address), text("email", c->email), stamps(c->stamps);
    }
  } else if (type == "product") {
    if (auto read = pulled::read_product(data); auto* p = read_or_refused(read)) {
      amount(p->average_cost), flag(p->is_active), text("name", p->name), stamps(p->stamps);
      amount(p->selling_price), text("category", p->category);
      require(static_cast<bool>(check_quantity_on_hand(p->quantity_on_hand)));
    }
  } else if (type == "journal_entry") {
    if (auto read = pulled::read_entry(data); auto* e = read_or_refused(read)) {
      date(e->date), flag(e->is_posted), text("description", e->description), stamps(e->stamps);
      require(e->entry_number >= 1);
      require(e->carries_lines || e->lines.empty());
      double debit = 0;
      double credit = 0;
      for (size_t i = 0; i < e->lines.size(); ++i) {
        const auto& line = e->lines[i];
        require(!line.id.empty());
        amount(line.debit), amount(line.credit), text("account_id", line.account_id);
        if (e->source_type == "expense" || e->source_type == "payment") sen_amount(line.debit), sen_amount(line.credit);
        text("account_code", line.account_code);
        // Of two lines under one id, the later is the one stored.
        bool replaced = false;
        for (size_t j = i + 1; j < e->lines.size(); ++j) replaced = replaced || e->lines[j].id == line.id;
        if (!replaced) debit += line.debit, credit += line.credit;
      }
      // Lines given must carry some value; without them the stored ones stay.
      if (e->carries_lines) require(!differ_to_the_sen(debit, credit) && debit != 0);
    }
  } else if (type == "invoice" || type == "bill") {
    const char* number = type == "bill" ? "bill_number" : "invoice_number";
    const char* no_value = type == "bill" ? ledger::kBillNoValue : ledger::kInvoiceNoValue;
    if (auto read = pulled::read_document(data, number, no_value); auto* d = read_or_refused(read)) {
      date(d->date), date(d->due_date), amount(d->total_amount), text("notes", d->notes), stamps(d->stamps);
      require(d->total_amount > 0);
      text("category", d->category);
      for (const auto& payment : d->payments) {
        require(!payment.id.empty() && payment.amount > 0);
        sen_amount(payment.amount), date(payment.date), text("created_at", payment.created_at);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using bukira::command::Json;
  Json value;
  try {
    value = bukira::command::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  auto input = bukira::command::decode<ApplyRemoteInput>(value);
  if (!input) {
    require(!input.error().message.empty());
    return 0;
  }
  for (const auto& record : input->entities) check(record);
  return 0;
}
