// Argument and record decoding through the real command layer, against a table
// of stand-in commands that reply with the values they received.

#include "reply/decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "command/dispatch.h"
#include "commands/sales/contacts.h"
#include "commands/sales/invoices.h"
#include "reply/encode.h"
#include "reply/json.h"

namespace bukira::command {
namespace {

using commands::CreateContactInput;
using commands::CreateInvoiceInput;

// Stand-ins with the field lists of the sync records.
struct RemoteEntity {
  // The five members here and their order in fields() are what the apply_remote_changes cases in
  // kRecordCases rely on. None is optional, so an object without timestamp fails with "missing
  // field `timestamp`".
  std::string entity_type;
  std::string entity_id;
  std::string action;
  // Held as raw JSON, so what is inside needs no field list of its own. In the array-form case
  // {"code":"1-1000","n":[1,2.5]} comes back unchanged, with 1 still an integer and 2.5 still a
  // fraction.
  Json data;
  std::string timestamp;

  // This text shows up in error messages, as in "expected struct RemoteEntity with 5 elements", so
  // changing it changes the expected texts below.
  static constexpr std::string_view record_name = "RemoteEntity";
  static constexpr auto fields() {
    // The order of this tuple is part of the contract. The array form has no keys, so its first
    // element goes to entity_type and its fifth to timestamp. The number of entries is also the
    // length an array must have: ["account"] fails with "invalid length 1".
    return std::tuple{field("entity_type", &RemoteEntity::entity_type),
                      field("entity_id", &RemoteEntity::entity_id),
                      field("action", &RemoteEntity::action), field("data", &RemoteEntity::data),
                      field("timestamp", &RemoteEntity::timestamp)};
  }
};

// A record with a single field, which brings out two edge cases: the error text says "1 element"
// in the singular, and the array form adds a level of brackets. In [[["account", ...]]] the outer
// array is this record, the next is the entities list and the innermost is one RemoteEntity.
struct ApplyRemoteInput {
  std::vector<RemoteEntity> entities;

  static constexpr std::string_view record_name = "ApplyRemoteInput";
  static constexpr auto fields() {
    // With one entry here, an array standing for this record must hold exactly one element. [] is
    // refused with length 0 and [[],[]] with length 2, while [[]] would be the record with an
    // empty list.
    return std::tuple{field("entities", &ApplyRemoteInput::entities)};
  }
};

// A record with a flag and a 32-bit integer, for the expectations of those kinds inside records.
struct ScheduleFlagsInput {
  std::string name;
  // Takes JSON true or false and nothing else: kFlagRecordCases has both 1 and "true" refused with
  // "expected a boolean".
  bool is_active = false;
  // Only the 32-bit width limits the value, not the calendar: -1 and -5 decode, while 4294967296
  // is refused as out of range.
  int32_t day_of_month = 0;
  // Null reads as no value, but the array form still needs a slot for it: ["a",true,1] has length
  // 3 and is refused, because the record has 4 elements even when the last one is optional.
  std::optional<int32_t> month;

  static constexpr std::string_view record_name = "ScheduleFlagsInput";
  static constexpr auto fields() {
    // ArrayFormFillsFieldsInDeclaredOrder depends on this order. Swapping two entries would send
    // array elements to the wrong members or make them fail on their type.
    return std::tuple{field("name", &ScheduleFlagsInput::name),
                      field("is_active", &ScheduleFlagsInput::is_active),
                      field("day_of_month", &ScheduleFlagsInput::day_of_month),
                      field("month", &ScheduleFlagsInput::month)};
  }
};

// Stand-in bodies: each replies with the decoded arguments as a JSON array.
template <class... A>
Result<Json> echo(const A&... args) {
  // Starts as an array so that even one argument replies as a list, such as ["o"]. The comma fold
  // below runs left to right, which keeps the parameter order, and an empty optional is encoded as
  // null: list_contacts given only an organization replies ["o",null,null].
  Json out = Json::array();
  (out.push_back(encode(args)), ...);
  return out;
}

// The parameter type decides how the key is read. A plain string is required, so a missing key,
// null or a number is an error, while "" is accepted as a value.
Result<Json> list_bills(std::string organization_id) {
  return echo(organization_id);
}
// An optional string turns both an absent key and null into no value, yet keeps "" as a value of
// its own. A value of another kind is still an error, and its text says "expected a string"
// without mentioning that the key is optional.
Result<Json> list_contacts(std::string organization_id, std::optional<std::string> search,
                           std::optional<std::string> contact_type) {
  return echo(organization_id, search, contact_type);
}
Result<Json> list_journal_entries(std::string organization_id, std::optional<int64_t> page,
                                  std::optional<int64_t> page_size) {
  return echo(organization_id, page, page_size);
}
// The narrow integer separates two kinds of failure. 2147483648 is an integer but one past the
// largest int32_t, so it is an "invalid value"; "2025" or 2025.5 is of the wrong kind, so it is an
// "invalid type".
Result<Json> generate_annual_closing_entry(std::string organization_id, int32_t fiscal_year) {
  return echo(organization_id, fiscal_year);
}
// A double accepts an integer and widens it, so quantity 3 comes back as 3.0. The conversion goes
// one way only, since the integer parameters refuse 2.0.
Result<Json> record_product_sale(std::string product_id, double quantity) {
  return echo(product_id, quantity);
}
// Four required keys leave room for several faults in one call, which is how the cases pin down
// which of them is reported.
Result<Json> generate_general_ledger(std::string organization_id, std::string account_id,
                                     std::string start_date, std::string end_date) {
  return echo(organization_id, account_id, start_date, end_date);
}
// The whole record arrives under the one key "input". Sending its members at the top level fails
// with "missing required key input". The echoed record spells out all seven fields, with null for
// the optional ones that were not given.
Result<Json> create_contact(CreateContactInput input) {
  return echo(input);
}
// Covers records nested in a list. Each line may take the object or the array form independently
// of its neighbours, and a member that is not a field, such as "amount" on a line, is dropped from
// the echo.
Result<Json> create_invoice(CreateInvoiceInput input) {
  return echo(input);
}
// Unlike the contact and invoice commands, this one takes a record declared in this test, so its
// field list can be read above next to the expected texts.
Result<Json> apply_remote_changes(ApplyRemoteInput input) {
  return echo(input);
}

// Each row pairs a function with its command name and the argument keys in parameter order. Keys
// are matched exactly, so "OrganizationId" or a key with a trailing blank counts as missing. They
// are also read in row order, not in the order of the JSON: when startDate and endDate are both
// numbers, the error names startDate, even though endDate comes first in the call.
constexpr std::array kProbeTable{
    command<&list_bills, "list_bills", "organizationId">(),
    command<&list_contacts, "list_contacts", "organizationId", "search", "contactType">(),
    command<&list_journal_entries, "list_journal_entries", "organizationId", "page", "pageSize">(),
    command<&generate_annual_closing_entry, "generate_annual_closing_entry", "organizationId",
            "fiscalYear">(),
    command<&record_product_sale, "record_product_sale", "productId", "quantity">(),
    command<&generate_general_ledger, "generate_general_ledger", "organizationId", "accountId",
            "startDate", "endDate">(),
    command<&create_contact, "create_contact", "input">(),
    command<&create_invoice, "create_invoice", "input">(),
    command<&apply_remote_changes, "apply_remote_changes", "input">(),
};

// What one dispatched call answered. The reply and the error share `text`, so it has to be read
// together with `ok`.
struct Outcome {
  // Counts answers from both callbacks together, so a call that sent a reply and then an error
  // would show 2 and not pass as either one.
  int answers = 0;
  bool ok = false;
  std::string text;
};

// Sends one call through dispatch_command and collects its answer. Both callbacks write to the
// local `out` by reference, so the answer has to arrive before this function returns. The checks
// inside are EXPECTs, so a failure is recorded and the caller still gets an Outcome to compare.
Outcome run(const std::string& name, const Json& args, bool bytes_payload = false) {
  AppState state;
  Outcome out;
  Reply reply(
      [&](std::string json) {
        ++out.answers;
        out.ok = true;
        out.text = std::move(json);
      },
      [&](std::string error) {
        ++out.answers;
        // Set explicitly, although false is the default, so that the last answer decides if there
        // was more than one.
        out.ok = false;
        out.text = std::move(error);
      });
  // True is expected for calls whose arguments fail to decode as well: such errors reach the
  // caller through the reply, and the return value does not report them.
  EXPECT_TRUE(dispatch_command(kProbeTable, state, CommandCall{name, args, bytes_payload}, reply))
      << name;
  // Catches silence too. With no answer, `ok` would stay false and `text` empty, which could
  // otherwise be taken for a failed decode.
  EXPECT_EQ(out.answers, 1) << name;
  return out;
}

// One row of the tables below: a call, and the answer it must get. `name` becomes part of the
// googletest test name, so it must be made of letters, digits and underscores and be unique within
// its table.
struct ArgCase {
  const char* name;
  const char* command;
  // Need not be an object. An array, a string or null is accepted as the arguments value, and the
  // call then fails on the command's first key as missing.
  const char* args;  // JSON text of the arguments value
  bool ok;
  // An error text must match to the last character. A reply may be laid out freely, because the
  // test parses it and writes it out again before comparing text.
  const char* reply;  // the reply's JSON text, or the error text
};

// Argument kinds: text, optional text, optional integer, number, 32-bit integer.
const ArgCase kArgCases[] = {
    // text
    {"text_missing_key", "list_bills", R"({})", false,
     "invalid args `organizationId` for command `list_bills`: command list_bills missing required "
     "key organizationId"},
    {"text_null", "list_bills", R"({"organizationId":null})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: null, expected a "
     "string"},
    {"text_integer", "list_bills", R"({"organizationId":5})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: integer `5`, expected "
     "a string"},
    {"text_negative_integer", "list_bills", R"({"organizationId":-7})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: integer `-7`, expected "
     "a string"},
    {"text_boolean", "list_bills", R"({"organizationId":true})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: boolean `true`, "
     "expected a string"},
    {"text_float", "list_bills", R"({"organizationId":2.5})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: floating point `2.5`, "
     "expected a string"},
    {"text_sequence", "list_bills", R"({"organizationId":["a"]})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: sequence, expected a "
     "string"},
    {"text_map", "list_bills", R"({"organizationId":{"id":"a"}})", false,
     "invalid args `organizationId` for command `list_bills`: invalid type: map, expected a "
     "string"},
    {"key_differs_in_case", "list_bills", R"({"OrganizationId":"a"})", false,
     "invalid args `organizationId` for command `list_bills`: command list_bills missing required "
     "key organizationId"},
    {"key_with_trailing_blank", "list_bills", R"({"organizationId ":"a"})", false,
     "invalid args `organizationId` for command `list_bills`: command list_bills missing required "
     "key organizationId"},
    {"args_array_fails_on_first_key", "list_bills", R"(["a"])", false,
     "invalid args `organizationId` for command `list_bills`: command list_bills missing required "
     "key organizationId"},
    {"args_string_fails_on_first_key", "list_bills", R"("a")", false,
     "invalid args `organizationId` for command `list_bills`: command list_bills missing required "
     "key organizationId"},
    {"args_null_fails_on_first_key", "list_bills", R"(null)", false,
     "invalid args `organizationId` for command `list_bills`: command list_bills missing required "
     "key organizationId"},
    {"text_copied_unchanged", "list_bills", R"({"organizationId":"  a/b é \"q\"  "})", true,
     R"(["  a/b é \"q\"  "])"},
    {"empty_text_is_a_value", "list_bills", R"({"organizationId":""})", true, R"([""])"},
    {"unnamed_members_ignored", "list_bills",
     R"({"db":5,"ai":null,"organizationId":"o","extra":[1]})", true, R"(["o"])"},

    // optional text
    {"optional_text_absent_and_null_are_none", "list_contacts",
     R"({"organizationId":"o","search":null})", true, R"(["o",null,null])"},
    {"optional_text_empty_is_a_value", "list_contacts",
     R"({"organizationId":"o","search":"","contactType":"both"})", true, R"(["o","","both"])"},
    {"optional_text_integer", "list_contacts", R"({"organizationId":"o","search":1})", false,
     "invalid args `search` for command `list_contacts`: invalid type: integer `1`, expected a "
     "string"},
    {"optional_text_boolean", "list_contacts", R"({"organizationId":"o","contactType":false})",
     false,
     "invalid args `contactType` for command `list_contacts`: invalid type: boolean `false`, "
     "expected a string"},
    {"optional_text_map", "list_contacts", R"({"organizationId":"o","contactType":{}})", false,
     "invalid args `contactType` for command `list_contacts`: invalid type: map, expected a "
     "string"},

    // optional integer (i64)
    {"optional_integer_absent", "list_journal_entries", R"({"organizationId":"o"})", true,
     R"(["o",null,null])"},
    {"optional_integer_null", "list_journal_entries",
     R"({"organizationId":"o","page":null,"pageSize":null})", true, R"(["o",null,null])"},
    {"optional_integer_negative_runs", "list_journal_entries",
     R"({"organizationId":"o","page":-1,"pageSize":0})", true, R"(["o",-1,0])"},
    {"optional_integer_fraction", "list_journal_entries", R"({"organizationId":"o","page":2.5})",
     false,
     "invalid args `page` for command `list_journal_entries`: invalid type: floating point `2.5`, "
     "expected i64"},
    {"optional_integer_whole_float", "list_journal_entries", R"({"organizationId":"o","page":2.0})",
     false,
     "invalid args `page` for command `list_journal_entries`: invalid type: floating point `2.0`, "
     "expected i64"},
    {"optional_integer_exponent", "list_journal_entries", R"({"organizationId":"o","page":1e2})",
     false,
     "invalid args `page` for command `list_journal_entries`: invalid type: floating point "
     "`100.0`, expected i64"},
    {"optional_integer_largest", "list_journal_entries",
     R"({"organizationId":"o","page":9223372036854775807,"pageSize":-9223372036854775808})", true,
     R"(["o",9223372036854775807,-9223372036854775808])"},
    {"optional_integer_above_range", "list_journal_entries",
     R"({"organizationId":"o","page":9223372036854775808})", false,
     "invalid args `page` for command `list_journal_entries`: invalid value: integer "
     "`9223372036854775808`, "
     "expected i64"},
    {"optional_integer_largest_unsigned", "list_journal_entries",
     R"({"organizationId":"o","pageSize":18446744073709551615})", false,
     "invalid args `pageSize` for command `list_journal_entries`: invalid value: integer "
     "`18446744073709551615`, "
     "expected i64"},
    {"optional_integer_string", "list_journal_entries", R"({"organizationId":"o","page":"2"})",
     false,
     "invalid args `page` for command `list_journal_entries`: invalid type: string \"2\", expected "
     "i64"},
    {"optional_integer_boolean", "list_journal_entries",
     R"({"organizationId":"o","pageSize":true})", false,
     "invalid args `pageSize` for command `list_journal_entries`: invalid type: boolean `true`, "
     "expected i64"},
    {"optional_integer_sequence", "list_journal_entries", R"({"organizationId":"o","page":[2]})",
     false,
     "invalid args `page` for command `list_journal_entries`: invalid type: sequence, expected "
     "i64"},

    // 32-bit integer
    {"i32_in_range", "generate_annual_closing_entry", R"({"organizationId":"o","fiscalYear":2025})",
     true, R"(["o",2025])"},
    {"i32_bounds", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":-2147483648})", true, R"(["o",-2147483648])"},
    {"i32_upper_bound", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":2147483647})", true, R"(["o",2147483647])"},
    {"i32_above_range", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":2147483648})", false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid value: "
     "integer `2147483648`, "
     "expected i32"},
    {"i32_below_range", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":-2147483649})", false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid value: "
     "integer `-2147483649`, "
     "expected i32"},
    {"i32_far_above_range", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":18446744073709551615})", false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid value: "
     "integer "
     "`18446744073709551615`, expected i32"},
    {"i32_string", "generate_annual_closing_entry", R"({"organizationId":"o","fiscalYear":"2025"})",
     false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid type: string "
     "\"2025\", "
     "expected i32"},
    {"i32_string_escapes", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":"a\"b\\c\td\ne\rf"})", false,
     R"(invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid type: string "a\"b\\c\td\ne\rf", expected i32)"},
    {"i32_fraction", "generate_annual_closing_entry",
     R"({"organizationId":"o","fiscalYear":2025.5})", false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid type: "
     "floating point "
     "`2025.5`, expected i32"},
    {"i32_null", "generate_annual_closing_entry", R"({"organizationId":"o","fiscalYear":null})",
     false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: invalid type: null, "
     "expected i32"},
    {"i32_missing", "generate_annual_closing_entry", R"({"organizationId":"o"})", false,
     "invalid args `fiscalYear` for command `generate_annual_closing_entry`: command "
     "generate_annual_closing_entry "
     "missing required key fiscalYear"},

    // number (f64)
    {"number_whole_becomes_double", "record_product_sale", R"({"productId":"p","quantity":3})",
     true, R"(["p",3.0])"},
    {"number_fraction", "record_product_sale", R"({"productId":"p","quantity":-0.25})", true,
     R"(["p",-0.25])"},
    {"number_missing", "record_product_sale", R"({"productId":"p"})", false,
     "invalid args `quantity` for command `record_product_sale`: command record_product_sale "
     "missing required key "
     "quantity"},
    {"number_null", "record_product_sale", R"({"productId":"p","quantity":null})", false,
     "invalid args `quantity` for command `record_product_sale`: invalid type: null, expected f64"},
    {"number_string", "record_product_sale", R"({"productId":"p","quantity":"3"})", false,
     "invalid args `quantity` for command `record_product_sale`: invalid type: string \"3\", "
     "expected f64"},
    {"number_boolean", "record_product_sale", R"({"productId":"p","quantity":false})", false,
     "invalid args `quantity` for command `record_product_sale`: invalid type: boolean `false`, "
     "expected f64"},

    // the first failing key decides
    {"first_failing_key_decides", "generate_general_ledger",
     R"({"organizationId":"o","endDate":20250131,"startDate":"2025-01-01"})", false,
     "invalid args `accountId` for command `generate_general_ledger`: command "
     "generate_general_ledger missing "
     "required key accountId"},
    {"keys_read_in_row_order", "generate_general_ledger",
     R"({"endDate":1,"startDate":2,"accountId":"a","organizationId":"o"})", false,
     "invalid args `startDate` for command `generate_general_ledger`: invalid type: integer `2`, "
     "expected a string"},
};

// Records: object form, array form and other values, nested lists of records.
const ArgCase kRecordCases[] = {
    {"object_full", "create_contact",
     R"({"input":{"organization_id":"o","name":"Budi","contact_type":"customer","email":"b@x.id","phone":"0812",
        "address":"Jl. Merdeka 1","tax_id":"01.234"}})",
     true,
     R"([{"organization_id":"o","name":"Budi","contact_type":"customer","email":"b@x.id","phone":"0812","address":"Jl. Merdeka 1","tax_id":"01.234"}])"},
    {"object_keys_in_any_order_optionals_absent_or_null", "create_contact",
     R"({"input":{"tax_id":null,"contact_type":"supplier","name":"Sari","organization_id":"o"}})",
     true,
     R"([{"organization_id":"o","name":"Sari","contact_type":"supplier","email":null,"phone":null,"address":null,"tax_id":null}])"},
    {"object_extra_members_ignored", "create_contact",
     R"({"input":{"organization_id":"o","name":"Budi","contact_type":"both","id":"x","outstanding_receivable":5}})",
     true,
     R"([{"organization_id":"o","name":"Budi","contact_type":"both","email":null,"phone":null,"address":null,"tax_id":null}])"},
    {"object_missing_field", "create_contact",
     R"({"input":{"organization_id":"o","contact_type":"customer"}})", false,
     "invalid args `input` for command `create_contact`: missing field `name`"},
    {"object_first_missing_field_in_declared_order", "create_contact", R"({"input":{"email":"e"}})",
     false, "invalid args `input` for command `create_contact`: missing field `organization_id`"},
    {"object_empty", "create_contact", R"({"input":{}})", false,
     "invalid args `input` for command `create_contact`: missing field `organization_id`"},
    {"object_required_field_null", "create_contact",
     R"({"input":{"organization_id":"o","name":null,"contact_type":"customer"}})", false,
     "invalid args `input` for command `create_contact`: invalid type: null, expected a string"},
    {"object_required_field_wrong_type", "create_contact",
     R"({"input":{"organization_id":"o","name":42,"contact_type":"customer"}})", false,
     "invalid args `input` for command `create_contact`: invalid type: integer `42`, expected a "
     "string"},
    {"object_optional_field_wrong_type", "create_contact",
     R"({"input":{"organization_id":"o","name":"Budi","contact_type":"customer","phone":812}})",
     false,
     "invalid args `input` for command `create_contact`: invalid type: integer `812`, expected a "
     "string"},
    {"array_exact_length", "create_contact",
     R"({"input":["o","Budi","customer",null,null,null,null]})", true,
     R"([{"organization_id":"o","name":"Budi","contact_type":"customer","email":null,"phone":null,"address":null,"tax_id":null}])"},
    {"array_exact_length_with_values", "create_contact",
     R"({"input":["o","Budi","customer","b@x.id",null,"Jl. A",null]})", true,
     R"([{"organization_id":"o","name":"Budi","contact_type":"customer","email":"b@x.id","phone":null,"address":"Jl. A","tax_id":null}])"},
    {"array_one_short", "create_contact", R"({"input":["o","Budi","customer",null,null,null]})",
     false,
     "invalid args `input` for command `create_contact`: invalid length 6, expected struct "
     "CreateContactInput with 7 "
     "elements"},
    {"array_empty", "create_contact", R"({"input":[]})", false,
     "invalid args `input` for command `create_contact`: invalid length 0, expected struct "
     "CreateContactInput with 7 "
     "elements"},
    {"array_one_too_many", "create_contact",
     R"({"input":["o","Budi","customer",null,null,null,null,null]})", false,
     "invalid args `input` for command `create_contact`: invalid length 8, expected fewer elements "
     "in array"},
    {"array_element_wrong_type", "create_contact",
     R"({"input":["o",7,"customer",null,null,null,null]})", false,
     "invalid args `input` for command `create_contact`: invalid type: integer `7`, expected a "
     "string"},
    {"array_element_wrong_type_before_short_length", "create_contact", R"({"input":["o",true]})",
     false,
     "invalid args `input` for command `create_contact`: invalid type: boolean `true`, expected a "
     "string"},
    {"string_for_record", "create_contact", R"({"input":"Budi"})", false,
     "invalid args `input` for command `create_contact`: invalid type: string \"Budi\", expected "
     "struct "
     "CreateContactInput"},
    {"null_for_record", "create_contact", R"({"input":null})", false,
     "invalid args `input` for command `create_contact`: invalid type: null, expected struct "
     "CreateContactInput"},
    {"number_for_record", "create_contact", R"({"input":5})", false,
     "invalid args `input` for command `create_contact`: invalid type: integer `5`, expected "
     "struct "
     "CreateContactInput"},
    {"boolean_for_record", "create_contact", R"({"input":false})", false,
     "invalid args `input` for command `create_contact`: invalid type: boolean `false`, expected "
     "struct "
     "CreateContactInput"},
    {"record_missing_key", "create_contact",
     R"({"organization_id":"o","name":"Budi","contact_type":"customer"})", false,
     "invalid args `input` for command `create_contact`: command create_contact missing required "
     "key input"},

    // nested lists of records
    {"lines_mix_object_and_array_forms", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"2025-01-10","due_date":"2025-02-10","lines":[
        {"description":"Jasa","quantity":1,"unit_price":150000},
        ["p1","Kopi",2.5,12000.5],
        {"product_id":"p2","description":"Teh","quantity":3,"unit_price":8000,"amount":24000}]}})",
     true,
     R"([{"organization_id":"o","contact_id":"c","date":"2025-01-10","due_date":"2025-02-10","notes":null,"lines":[{"product_id":null,"description":"Jasa","quantity":1.0,"unit_price":150000.0},{"product_id":"p1","description":"Kopi","quantity":2.5,"unit_price":12000.5},{"product_id":"p2","description":"Teh","quantity":3.0,"unit_price":8000.0}]}])"},
    {"whole_record_in_array_form_with_array_lines", "create_invoice",
     R"({"input":["o","c","2025-01-10","2025-02-10","catatan",[[null,"Jasa",1,10]]]})", true,
     R"([{"organization_id":"o","contact_id":"c","date":"2025-01-10","due_date":"2025-02-10","notes":"catatan","lines":[{"product_id":null,"description":"Jasa","quantity":1.0,"unit_price":10.0}]}])"},
    {"lines_empty", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","lines":[]}})",
     true,
     R"([{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","notes":null,"lines":[]}])"},
    {"lines_missing", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d"}})", false,
     "invalid args `input` for command `create_invoice`: missing field `lines`"},
    {"lines_not_a_list", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","lines":{}}})",
     false,
     "invalid args `input` for command `create_invoice`: invalid type: map, expected a sequence"},
    {"lines_null", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","lines":null}})",
     false,
     "invalid args `input` for command `create_invoice`: invalid type: null, expected a sequence"},
    {"line_missing_field", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d",
        "lines":[{"description":"a","quantity":1,"unit_price":1},{"description":"b","quantity":1}]}})",
     false, "invalid args `input` for command `create_invoice`: missing field `unit_price`"},
    {"line_array_too_short", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","lines":[[null,"a",1]]}})",
     false,
     "invalid args `input` for command `create_invoice`: invalid length 3, expected struct "
     "CreateInvoiceLineInput "
     "with 4 elements"},
    {"line_array_too_long", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","lines":[[null,"a",1,2,3]]}})",
     false,
     "invalid args `input` for command `create_invoice`: invalid length 5, expected fewer elements "
     "in array"},
    {"line_string", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d","lines":["Jasa"]}})",
     false,
     "invalid args `input` for command `create_invoice`: invalid type: string \"Jasa\", expected "
     "struct "
     "CreateInvoiceLineInput"},
    {"line_number_field_string", "create_invoice",
     R"({"input":{"organization_id":"o","contact_id":"c","date":"d","due_date":"d",
        "lines":[{"description":"a","quantity":"2","unit_price":1}]}})",
     false,
     "invalid args `input` for command `create_invoice`: invalid type: string \"2\", expected f64"},

    // a record of one field
    {"one_field_record_array_empty", "apply_remote_changes", R"({"input":[]})", false,
     "invalid args `input` for command `apply_remote_changes`: invalid length 0, expected struct "
     "ApplyRemoteInput "
     "with 1 element"},
    {"one_field_record_array_too_long", "apply_remote_changes", R"({"input":[[],[]]})", false,
     "invalid args `input` for command `apply_remote_changes`: invalid length 2, expected fewer "
     "elements in array"},
    {"one_field_record_array_form", "apply_remote_changes",
     R"({"input":[[["account","a1","create",{"code":"1-1000","n":[1,2.5]},"2025-01-01T00:00:00Z"]]]})",
     true,
     R"([{"entities":[{"entity_type":"account","entity_id":"a1","action":"create","data":{"code":"1-1000","n":[1,2.5]},"timestamp":"2025-01-01T00:00:00Z"}]}])"},
    {"remote_entity_missing_field", "apply_remote_changes",
     R"({"input":{"entities":[{"entity_type":"account","entity_id":"a1","action":"create","data":{}}]}})",
     false, "invalid args `input` for command `apply_remote_changes`: missing field `timestamp`"},
    {"remote_entity_array_too_short", "apply_remote_changes",
     R"({"input":{"entities":[["account"]]}})", false,
     "invalid args `input` for command `apply_remote_changes`: invalid length 1, expected struct "
     "RemoteEntity with 5 "
     "elements"},
};

// Googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ArgCase. Without it, a failure would print the raw bytes of the struct, which are mostly
// pointers.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

// Holds no state and only ties the parameter type to the suite. The plain TESTs further down can
// use the same suite name because the parameterized ones are registered with a prefix, as
// Kinds/ArgumentDecoding and Records/ArgumentDecoding.
class ArgumentDecoding : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentDecoding, RepliesWithDecodedValuesOrExactErrorText) {
  const ArgCase& c = GetParam();
  const Outcome out = run(c.command, parse_json(c.args));
  EXPECT_EQ(out.ok, c.ok) << out.text;
  if (c.ok) {
    // Compare as parsed JSON so the expectation may be written freely, and as text for exactness.
    EXPECT_EQ(parse_json(out.text), parse_json(c.reply));
    // The parsed comparison above can miss differences in how a value is written. This one
    // compares the written form, so a reply of 3 where 3.0 is expected shows up.
    EXPECT_EQ(out.text, to_json_text(parse_json(c.reply)));
  } else {
    EXPECT_EQ(out.text, c.reply);
  }

  // Reading the arguments alone gives the same values, key by key, or the same text.
  const auto row = std::find_if(kProbeTable.begin(), kProbeTable.end(),
                                [&](const CommandRow& r) { return r.name == c.command; });
  // Stops here when a row names a command that is not in the table, because `row` is dereferenced
  // next.
  ASSERT_NE(row, kProbeTable.end());
  // Called on the row directly, so neither the command body nor an AppState is involved.
  auto read = row->read_arguments(CommandCall{c.command, parse_json(c.args)});
  // An ASSERT, because the branches below go by c.ok: one uses the value of `read` and the other
  // its error, and only one of them exists.
  ASSERT_EQ(static_cast<bool>(read), c.ok);
  if (c.ok) {
    // Drops the keys to get the same shape as echo.
    // {"organizationId":"o","search":"","contactType":"both"} becomes ["o","","both"]. The text
    // comparison therefore also checks that the keys come back in row order: sorted by name,
    // contactType would come first and give ["both","o",""].
    Json values = Json::array();
    for (const auto& [key, value] : read->items()) values.push_back(value);
    EXPECT_EQ(to_json_text(values), out.text);
  } else {
    // The whole text is compared, including the "invalid args ... for command ..." prefix, so the
    // prefix cannot be something that only the dispatch route adds.
    EXPECT_EQ(read.error().message, out.text);
  }
}

// The lambda turns the row's name into the test's suffix, so a single row can be run by filter,
// for example one ending in /text_null. Googletest would otherwise number the rows, and the
// numbers would shift with each insertion.
INSTANTIATE_TEST_SUITE_P(Kinds, ArgumentDecoding, ::testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });
// Runs the same test body over the record table. The separate prefix keeps its names apart from
// those of the first table, so a row name only has to be unique within its own table.
INSTANTIATE_TEST_SUITE_P(Records, ArgumentDecoding, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the flag that marks a call as carrying bytes and not JSON arguments. A text key and a
// record key are tried through dispatch, and an optional key is read directly.
TEST(ArgumentDecoding, BytesPayloadFailsOnTheFirstKeyOptionalKindsIncluded) {
  struct Case {
    const char* command;
    const char* text;
  } cases[] = {
      {"list_bills",
       "invalid args `organizationId` for command `list_bills`: command list_bills expected a "
       "value for key "
       "organizationId but the IPC call used a bytes payload"},
      {"create_contact",
       "invalid args `input` for command `create_contact`: command create_contact expected a value "
       "for key input but "
       "the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) {
    // The arguments are an empty object on purpose. Without the flag the same call would fail with
    // "missing required key", so the expected text shows that the flag is looked at before the key
    // is searched for.
    const Outcome out = run(c.command, Json::object(), /*bytes_payload=*/true);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, c.text);
  }

  // An optional key fails the same way instead of reading as none.
  CommandCall call{"list_contacts", Json::object(), true};
  // Read directly because dispatch would never get this far: list_contacts would already fail on
  // organizationId, its first key. Without the flag, this absent optional key would read as no
  // value and succeed.
  auto search = read_command_arg<std::optional<std::string>>(call, "list_contacts", "search");
  ASSERT_FALSE(search);
  EXPECT_EQ(search.error().message,
            "invalid args `search` for command `list_contacts`: command list_contacts expected a "
            "value for key search "
            "but the IPC call used a bytes payload");
}

// Reads two unrelated keys of one call, each with its own type, and shows that the type given to
// the template decides the decoding, not the signature of the named command: create_contact has no
// "page" parameter here.
TEST(ArgumentDecoding, ReadCommandArgReadsOneKey) {
  const CommandCall call{"create_contact",
                         parse_json(R"({"input":["o","Budi","customer",null,null,null,null],
                                                          "page":7})"),
                         false};
  auto contact = read_command_arg<CreateContactInput>(call, "create_contact", "input");
  ASSERT_TRUE(contact) << contact.error().message;
  EXPECT_EQ(contact->name, "Budi");
  // The fourth array element is null and email is the fourth field, so it must come out empty.
  EXPECT_FALSE(contact->email);

  auto page = read_command_arg<std::optional<int64_t>>(call, "create_contact", "page");
  ASSERT_TRUE(page);
  // Two layers are involved: the Result says whether reading worked, and the optional inside says
  // whether there was a value. One dereference gives the optional.
  EXPECT_EQ(*page, std::optional<int64_t>{7});
  auto absent = read_command_arg<std::optional<int64_t>>(call, "create_contact", "pageSize");
  // An absent optional key is a success holding an empty optional, so the outer layer is true
  // while the check below expects the inner one to be false.
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
}

// One row for decoding a record directly with decode(). The expected errors have no "invalid args
// ... for command ..." prefix, as there is no command or key to name at this level.
struct DecodeCase {
  const char* name;
  const char* json;
  const char* error;  // nullptr when the value decodes
};

// The out-of-range numbers show that the range is checked before narrowing. 4294967296 is 2 to the
// 32nd, which would become 0 if it were merely cut to 32 bits, and -2147483649 is one below the
// smallest int32_t and would wrap to the largest.
const DecodeCase kFlagRecordCases[] = {
    {"object", R"({"name":"a","is_active":true,"day_of_month":31,"month":null})", nullptr},
    {"array", R"(["a",false,-1,12])", nullptr},
    {"flag_integer", R"({"name":"a","is_active":1,"day_of_month":1})",
     "invalid type: integer `1`, expected a boolean"},
    {"flag_string", R"({"name":"a","is_active":"true","day_of_month":1})",
     "invalid type: string \"true\", expected a boolean"},
    {"i32_out_of_range", R"({"name":"a","is_active":true,"day_of_month":4294967296})",
     "invalid value: integer `4294967296`, expected i32"},
    {"i32_fraction", R"({"name":"a","is_active":true,"day_of_month":1.5})",
     "invalid type: floating point `1.5`, expected i32"},
    {"optional_i32_out_of_range",
     R"({"name":"a","is_active":true,"day_of_month":1,"month":-2147483649})",
     "invalid value: integer `-2147483649`, expected i32"},
    {"optional_i32_wrong_type", R"({"name":"a","is_active":true,"day_of_month":1,"month":"12"})",
     "invalid type: string \"12\", expected i32"},
    {"array_short", R"(["a",true,1])",
     "invalid length 3, expected struct ScheduleFlagsInput with 4 elements"},
    {"boolean_for_record", R"(true)",
     "invalid type: boolean `true`, expected struct ScheduleFlagsInput"},
};

// The counterpart for DecodeCase, so that a failing row is shown by its name and not as bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class RecordDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Checks only whether a row decodes and, if not, the exact error. The decoded values are left to
// ArrayFormFillsFieldsInDeclaredOrder.
TEST_P(RecordDecoding, FlagsAndIntegersInsideRecords) {
  auto decoded = decode<ScheduleFlagsInput>(parse_json(GetParam().json));
  if (GetParam().error) {
    // Must stop the test when decoding succeeded, since the next line reads an error that would
    // not exist.
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message, GetParam().error);
  } else {
    // The streamed message is evaluated only when the expectation fails, so error() is not called
    // on a successful result.
    EXPECT_TRUE(decoded) << decoded.error().message;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordDecoding, ::testing::ValuesIn(kFlagRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first three values all differ from the defaults of ScheduleFlagsInput (empty, false and 0),
// so a field that was skipped or filled from the wrong position cannot pass by chance.
TEST(RecordDecoding, ArrayFormFillsFieldsInDeclaredOrder) {
  auto decoded = decode<ScheduleFlagsInput>(parse_json(R"(["Sewa",true,-5,null])"));
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->name, "Sewa");
  EXPECT_TRUE(decoded->is_active);
  EXPECT_EQ(decoded->day_of_month, -5);
  EXPECT_FALSE(decoded->month);
}

// Has no name member, so the JSON text itself identifies a failing row.
struct DescribeCase {
  const char* json;
  const char* description;
};

// Checks the wording that error texts place after "invalid type:", such as "integer `5`" in
// "invalid type: integer `5`, expected a string". A change in describe_value would therefore show
// up in the decoding tables above as well.
TEST(DescribeValue, NamesTheFoundValue) {
  // Floating point is written out in full, never with an exponent: 1e21 becomes a 1 with 21 zeros
  // and ".0", and 1.5e-7 becomes 0.00000015. The ".0" keeps 3.0 distinct from the integer 3.
  // Strings are quoted with a tab escaped again as \t, while é and / stay as they are. Sequences
  // and maps are named without their contents.
  const DescribeCase cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"0", "integer `0`"},
      {"-12", "integer `-12`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"2.5", "floating point `2.5`"},
      {"-0.5", "floating point `-0.5`"},
      {"3.0", "floating point `3.0`"},
      {"0.1", "floating point `0.1`"},
      {"1e21", "floating point `1000000000000000000000.0`"},
      {"1.5e-7", "floating point `0.00000015`"},
      {R"("2025")", R"(string "2025")"},
      {R"("")", R"(string "")"},
      {R"("tab\there")", R"(string "tab\there")"},
      {R"("é/ü")", R"(string "é/ü")"},
      {"[]", "sequence"},
      {"[1,2]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe_value(parse_json(c.json)), c.description) << c.json;
}

}  // namespace
}  // namespace bukira::command
