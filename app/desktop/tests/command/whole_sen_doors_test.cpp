// Money enters whole sen at every door, judged by the text it is written in,
// whatever its size: each door that takes money, called with its arguments
// as the window's bridge hands them over (JSON text read by the engine),
// refuses a third decimal in the one reader's words and changes nothing, and
// stores a whole-sen amount exactly, the largest one below the ceiling
// included.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/values.h"
#include "reply/json.h"
#include "support/trade_books.h"

namespace bukira {
namespace {

using command::Json;
using testing::TradeBooks;

// `text` with every `{key}` replaced by its value.
std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values) {
    const std::string mark = "{" + key + "}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

// The first column of the query's first row as the double the book stores.
double stored(TradeBooks& b, const std::string& sql) {
  auto db = b.app.db().lock();
  EXPECT_TRUE(db.ok());
  auto stmt = db->conn().query(sql);
  EXPECT_TRUE(stmt.ok()) << sql;
  EXPECT_TRUE(stmt->first_row().ok()) << sql;
  return stmt->real_or_zero(0);
}

struct Door {
  const char* name;
  const char* command;
  // The call's arguments with the amount's text in place of {amount}; may
  // write what the call needs first (a document to pay).
  std::function<std::string(TradeBooks&, const std::string&)> args;
  // Where the door stores the amount (the latest row first).
  std::string stored_sql;
  // The refusal as the door gives it, from the reader's message.
  std::function<std::string(const std::string&)> refusal = [](const std::string& message) { return message; };
};

const std::string kLines =
    R"("lines":[{"account_id":"{debit}","debit_amount":{amount},"credit_amount":0,"description":null},)"
    R"({"account_id":"{credit}","debit_amount":0,"credit_amount":{amount},"description":null}])";

std::string entry_args(TradeBooks& b, const std::string& amount) {
  return filled(R"({"input":{"organization_id":"{org}","date":"2025-03-10","description":"Koreksi",)" + kLines + "}}",
                {{"org", b.org}, {"debit", b.account("5-1003")}, {"credit", b.account("1-1000")}, {"amount", amount}});
}

std::string lines_of(const char* source) {
  return std::string("SELECT jl.debit_amount FROM journal_lines jl JOIN journal_entries je ON je.id = "
                     "jl.journal_entry_id WHERE je.source_type = '") +
         source + "' AND jl.debit_amount > 0 ORDER BY jl.rowid DESC";
}

std::vector<Door> doors() {
  return {
      {"journal", "create_journal_entry", entry_args, lines_of("manual")},
      {"adjustment", "create_adjustment_entry", entry_args, lines_of("adjustment")},
      {"expense", "create_expense",
       [](TradeBooks& b, const std::string& amount) {
         return filled(R"({"input":{"organization_id":"{org}","date":"2025-03-10","account_code":"5-1003",)"
                       R"("description":"Beli ATK","amount":{amount},"is_paid":true}})",
                       {{"org", b.org}, {"amount", amount}});
       },
       lines_of("expense")},
      {"asset cost", "create_fixed_asset",
       [](TradeBooks& b, const std::string& amount) {
         return filled(R"({"input":{"organization_id":"{org}","name":"Oven","category":"equipment",)"
                       R"("acquisition_date":"2025-03-01","acquisition_cost":{amount},"useful_life_months":12}})",
                       {{"org", b.org}, {"amount", amount}});
       },
       "SELECT acquisition_cost FROM fixed_assets ORDER BY rowid DESC"},
      {"asset salvage value", "create_fixed_asset",
       [](TradeBooks& b, const std::string& amount) {
         return filled(R"({"input":{"organization_id":"{org}","name":"Oven","category":"equipment",)"
                       R"("acquisition_date":"2025-03-01","acquisition_cost":9999999999999.99,)"
                       R"("useful_life_months":12,"salvage_value":{amount}}})",
                       {{"org", b.org}, {"amount", amount}});
       },
       "SELECT salvage_value FROM fixed_assets ORDER BY rowid DESC"},
      {"recurring template", "create_scheduled_transaction",
       [](TradeBooks& b, const std::string& amount) {
         return filled(R"({"input":{"organization_id":"{org}","description":"Sewa","account_code":"5-1001",)"
                       R"("amount":{amount},"frequency":"monthly","day_of_month":5,"start_date":"2025-04-05"}})",
                       {{"org", b.org}, {"amount", amount}});
       },
       "SELECT amount FROM scheduled_transactions ORDER BY rowid DESC"},
      {"invoice payment", "record_invoice_payment",
       [](TradeBooks& b, const std::string& amount) {
         const Json invoice =
             b.invoice(b.contact("Bu Sari"), Json::array({TradeBooks::line("Gedung", 1, 9999999999999.99)})).json();
         return filled(R"({"input":{"invoice_id":"{invoice}","amount":{amount},"date":"2025-03-12",)"
                       R"("organization_id":"{org}"}})",
                       {{"org", b.org}, {"invoice", invoice["id"].get<std::string>()}, {"amount", amount}});
       },
       "SELECT amount FROM invoice_payments ORDER BY rowid DESC"},
      {"tax mark", "mark_tax_paid",
       [](TradeBooks& b, const std::string& amount) {
         return filled(R"({"input":{"organization_id":"{org}","year":2025,"month":2,"amount":{amount},)"
                       R"("paid_date":"2025-03-10"}})",
                       {{"org", b.org}, {"amount", amount}});
       },
       "SELECT amount FROM tax_payments ORDER BY rowid DESC"},
      {"pulled entry without a source type", "apply_remote_changes",
       [](TradeBooks& b, const std::string& amount) {
         return filled(R"({"organizationId":"{org}","input":{"organization_id":"{org}","entities":[)"
                       R"({"entity_type":"journal_entry","entity_id":"p-1","action":"create",)"
                       R"("timestamp":"2025-03-05T08:00:00.000Z","data":{"id":"p-1","organization_id":"{org}",)"
                       R"("entry_number":500,"date":"2025-03-04","description":"Tarik","is_posted":1,)"
                       R"("source_id":null,"source_type":null,)"
                       R"("lines":[{"id":"p-1-d","account_id":"{debit}","debit_amount":{amount},"credit_amount":0},)"
                       R"({"id":"p-1-c","account_id":"{credit}","debit_amount":0,"credit_amount":{amount}}]}}]}})",
                       {{"org", b.org}, {"debit", b.account("5-1003")}, {"credit", b.account("1-1000")},
                        {"amount", amount}});
       },
       "SELECT debit_amount FROM journal_lines WHERE journal_entry_id = 'p-1' AND debit_amount > 0",
       [](const std::string& message) {
         // Applied with the others; the record waits, named as the user sees it.
         std::string reason = message;
         reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
         return "journal_entry/p-1: Jurnal #500 (Tarik): " + reason;
       }},
      {"sample file", "import_sample_json",
       [](TradeBooks&, const std::string& amount) {
         const std::string file = filled(
             R"({"meta":{"name":"Toko","industry":"dagang","period_start":"2025-08-01","period_end":"2026-07-31",)"
             R"("description":"d"},"contacts":[],"products":[],"journals":[{"id":"J1","date":"2025-08-01",)"
             R"("description":"Modal","lines":[{"account":"1-1000","debit":{amount},"credit":0},)"
             R"({"account":"3-1000","debit":0,"credit":{amount}}]}],"invoices":[],"bills":[],"bank_transactions":[]})",
             {{"amount", amount}});
         return R"({"jsonContent":)" + command::to_json_text(Json(file)) + "}";
       },
       "SELECT MAX(debit_amount) FROM journal_lines",
       [](const std::string& message) { return "Baris 1: " + message; }},
  };
}

TEST(WholeSenDoors, AThirdDecimalIsRefusedByItsTextAndWholeSenIsStoredExactly) {
  struct Value {
    const char* written;
    const char* shown;  // in the refusal; nullptr: stored as written
    // What a pull stores instead of refusing: another installation's sum
    // whose figure is a whole sen but for binary arithmetic's rest.
    const char* pulled_as = nullptr;
  };
  const Value values[] = {
      {"0.005", "0.005"},
      {"150000.004", "150000.004"},
      {"5000000.004", "5000000.004"},
      // Its double is 9999999999999.994..., whose own text would pass for whole sen at fifteen digits.
      {"9999999999999.995", "9999999999999.995"},
      // Its double is that of 9999999999999.99.
      {"9999999999999.991", "9999999999999.991"},
      // Its double is 1.
      {"1.0000000000000000001", "1.0000000000000000001", "1"},
      // Binary arithmetic's rest, written out, is a fraction of a sen as
      // typed; as another installation stored it, that sen.
      {"0.30000000000000004", "0.30000000000000004", "0.3"},
      {"1619999.9999999998", "1619999.9999999998", "1620000"},
      {"150000.0001", "150000.0001"},
      {"1.5e-3", "0.0015"},
      {"9999999999999.99", nullptr},
      {"150000.500", nullptr},
      {"1.2345e2", nullptr},
      {"0.01", nullptr},
  };
  for (const auto& door : doors()) {
    const bool pulled = std::string(door.command) == "apply_remote_changes";
    for (const auto& value : values) {
      SCOPED_TRACE(std::string(door.name) + " " + value.written);
      TradeBooks b;
      const std::string args = door.args(b, value.written);
      const std::string before = b.app.fingerprint();
      const auto out = b.app.call_text(door.command, args);
      if (!value.shown || (pulled && value.pulled_as)) {
        ASSERT_TRUE(out.ok) << out.text;
        if (pulled) {
          EXPECT_EQ(out.json()["errors"], Json::array());
        }
        EXPECT_EQ(stored(b, door.stored_sql), std::stod(value.shown ? value.pulled_as : value.written));
        continue;
      }
      const std::string message =
          "Jumlah tidak valid: " + std::string(value.shown) + " (paling banyak dua angka di belakang koma)";
      if (!pulled) {
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, door.refusal(message));
        EXPECT_EQ(b.app.fingerprint(), before);
        continue;
      }
      // A pull applies the others; the record waits, named as the user sees
      // it, and is tried again, to the same end, at the next apply.
      ASSERT_TRUE(out.ok) << out.text;
      EXPECT_EQ(out.json()["errors"], Json::array({door.refusal(message)}));
      b.app.ok("apply_remote_changes",
               {{"organizationId", b.org}, {"input", {{"organization_id", b.org}, {"entities", Json::array()}}}});
      const Json waiting = b.app.ok("get_waiting_remote_changes", {{"organizationId", b.org}});
      EXPECT_EQ(waiting["count"], 1);
      EXPECT_EQ("journal_entry/p-1: " + waiting["first_reason"].get<std::string>(), door.refusal(message));
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = 'p-1'"), 0);
    }
  }
}

}  // namespace
}  // namespace bukira
