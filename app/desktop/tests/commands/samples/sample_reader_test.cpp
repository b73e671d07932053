/*
 * Checks how the sample reader turns the JSON text of a sample file into records, or refuses it
 * with one exact message. Small helpers build a whole file around a fixed `meta`, so that a case
 * spells out just the members it is about. One table holds the refused texts with the message and
 * position expected for each. The other tests read accepted texts and check the fields, the
 * optional values, the line numbers kept in the records and the resolved escapes.
 */
#include "commands/samples/sample_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bukira::commands::sample {
namespace {

// The expected columns below count these characters. This text is 107 long and follows the 8 of
// `{"meta":`, so it ends at column 115, where the case cut off after it reports the end. A change
// of length here moves the columns of the cases built on it.
const std::string kMeta =
    R"({"name":"Toko","industry":"dagang","period_start":"2025-08-01","period_end":"2026-07-31","description":"d"})";

// A whole file around the given members, placed after `meta`.
std::string file_with(const std::string& members) {
  // The members must bring their own leading comma, since none is put after `meta`; an empty
  // string gives a file with `meta` alone.
  return R"({"meta":)" + kMeta + members + "}";
}

// The six arrays a file must have besides `meta`, 90 characters with the leading comma. A whole
// file with them closes at column 115 + 90 + 1 = 206, so the `x` after a blank is refused at
// column 208.
const std::string kEmptyArrays =
    R"(,"contacts":[],"products":[],"journals":[],"invoices":[],"bills":[],"bank_transactions":[])";

// Wraps one item, given as an object or an array, in a single invoice of an otherwise empty file.
// The item begins at column 271, so `["P1"]` ends at 276, the column its refusal names. The
// invoice's contact C001 is not in the empty contacts, so these cases rest on the item's shape and
// not on the reference.
std::string with_invoice_item(const std::string& item) {
  return file_with(R"(,"contacts":[],"products":[],"journals":[],"invoices":[{"id":"I1","date":"2025-08-02",)"
                   R"("due_date":"2025-09-01","contact_id":"C001","status":"paid","items":[)" +
                   item + R"(]}],"bills":[],"bank_transactions":[])");
}

TEST(SampleFormat, RefusesWithTheReadersMessageAndPosition) {
  // `name` labels a failure, and `message` is the reader's whole text with its position, so a
  // change of wording or of column alone fails the case.
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Columns count from 1 within the line. A scalar of the wrong type is reported at its last
  // character, as the null ending at column 12; an object or array in a wrong place just before
  // its opening bracket, as `{}` at 203 when its brace is character 204. A repeated key is refused
  // at its closing quote, 115 + 7 = 122 for the second `meta`, so the nonsense after it is never
  // reached. The cases with a key `x` show that the value of an unknown member must still be valid
  // JSON, as its error comes before that of the missing `meta`.
  const std::vector<Case> cases{
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
      {"blank text", " \n ", "EOF while parsing a value at line 2 column 1"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"empty object", "{}", "missing field `meta` at line 1 column 2"},
      {"meta null", R"({"meta":null})", "invalid type: null, expected struct SampleMeta at line 1 column 12"},
      {"whole file a string", R"("x")", "invalid type: string \"x\", expected struct SampleData at line 1 column 3"},
      {"only bank lines missing",
       file_with(R"(,"contacts":[],"products":[],"journals":[],"invoices":[],"bills":[])"),
       "missing field `bank_transactions` at line 1 column 183"},
      {"second meta refused before its value", file_with(R"(,"meta":nonsense)"),
       "duplicate field `meta` at line 1 column 122"},
      {"trailing text", file_with(kEmptyArrays) + " x", "trailing characters at line 1 column 208"},
      {"trailing comma in object", R"({"meta":)" + kMeta + ",}", "trailing comma at line 1 column 117"},
      {"truncated", file_with(kEmptyArrays).substr(0, 60), "EOF while parsing a string at line 1 column 60"},
      {"truncated after a value", R"({"meta":)" + kMeta, "EOF while parsing an object at line 1 column 115"},
      {"no colon", R"({"meta" 1})", "expected `:` at line 1 column 9"},
      {"key not a string", R"({meta:1})", "key must be a string at line 1 column 2"},
      {"misspelt null", R"({"x":nul})", "expected ident at line 1 column 9"},
      {"bad escape", R"({"x":"\q"})", "invalid escape at line 1 column 8"},
      {"control character", "{\"x\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
      {"lone trailing surrogate", R"({"x":"\uDC00"})", "lone leading surrogate in hex escape at line 1 column 12"},
      {"leading surrogate alone", R"({"x":"\uD800"})", "unexpected end of hex escape at line 1 column 13"},
      {"number out of range", R"({"x":1e999})", "number out of range at line 1 column 10"},
      {"malformed number", R"({"x":01})", "invalid number at line 1 column 7"},
      {"comma missing in array", R"({"x":[1 2]})", "expected `,` or `]` at line 1 column 9"},
      {"comma missing in object", R"({"x":1 "y":2})", "expected `,` or `}` at line 1 column 8"},
      {"trailing comma in array", R"({"x":[1,]})", "trailing comma at line 1 column 9"},
      {"position on a later line", "{\n  \"meta\": 5\n}",
       "invalid type: integer `5`, expected struct SampleMeta at line 2 column 11"},
      {"phone null", file_with(R"(,"contacts":[{"id":"C1","name":"A","type":"customer","phone":null,"address":"x"}])"),
       "invalid type: null, expected a string at line 1 column 180"},
      {"lines holding an object",
       file_with(R"(,"contacts":[],"products":[],"journals":[{"id":"J","date":"d","description":"x","lines":{}}])"),
       "invalid type: map, expected a sequence at line 1 column 203"},
      {"debit as a string",
       file_with(R"(,"contacts":[],"products":[],"journals":[{"id":"J","date":"d","description":"x","lines":)"
                 R"([{"account":"1-1000","debit":"1000","credit":0}]}])"),
       "invalid type: string \"1000\", expected f64 at line 1 column 238"},
      {"contact key in another case",
       file_with(R"(,"contacts":[{"id":"C1","Name":"A","type":"customer","phone":"1","address":"x"}])"),
       "missing field `name` at line 1 column 194"},
      {"contact array too short", file_with(R"(,"contacts":[["C1","A","customer","1"]])"),
       "invalid length 4, expected struct SampleContact with 5 elements at line 1 column 153"},
      {"product array of six values", file_with(R"(,"contacts":[],"products":[["P1","A","S","pcs",1,2]])"),
       "invalid length 6, expected struct SampleProduct with 7 elements at line 1 column 166"},
      {"contact array too long", file_with(R"(,"contacts":[["C1","A","customer","1","x","y"]])"),
       "trailing characters at line 1 column 158"},
      {"price and its alias", with_invoice_item(R"({"qty":1,"price":5,"unit_price":5})"),
       "duplicate field `price` at line 1 column 301"},
      {"item array of one value", with_invoice_item(R"(["P1"])"),
       "invalid length 2, expected struct SampleInvoiceItem with 6 elements at line 1 column 276"},
      {"fraction where text is due",
       file_with(R"(,"contacts":[{"id":1.5,"name":"A","type":"customer","phone":"1","address":"x"}])"),
       "invalid type: floating point `1.5`, expected a string at line 1 column 137"},
      {"boolean where a record is due", R"({"meta":true})",
       "invalid type: boolean `true`, expected struct SampleMeta at line 1 column 12"},
  };
  // A text that is read after all ends the test here, as there is no error to compare; a differing
  // message lets the remaining cases run.
  for (const auto& c : cases) {
    auto read = read_sample_data(c.text);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().message, c.message) << c.name;
  }
}

// Records may be objects or arrays of values in field order. An array must still carry the place
// of an optional last value: P2 gives its stock as null, while the table above refuses a product
// of six values, though the object P1 may leave `stock` out.
TEST(SampleFormat, ReadsTheVariantsOfTheFormat) {
  auto empty = read_sample_data(file_with(kEmptyArrays));
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(empty->meta.industry, "dagang");

  // Dates such as `d` are accepted here, so the reader checks the shape of the values and not
  // their meaning. The last item, `["P2"]`, is there to make this first reading fail.
  const std::string text = file_with(
      R"(,"contacts":[["C1","Ani","customer","0812","Jl. A"]],)"
      R"("products":[{"id":"P1","name":"Kopi","sku":"K1","unit":"pcs","price":1e3,"cost":800},)"
      R"(["P2","Teh","T1","pcs",1000.0,700,null],{"id":"P3","name":"Gula","sku":"G1","unit":"pcs","price":1000,"cost":1,"stock":0}],)"
      R"("journals":[{"id":"J1","date":"2025-08-01","description":"Modal","lines":[)"
      R"({"account":"1-1000","debit":1000,"credit":0},{"account":"3-1000","account_name":null,"debit":0,"credit":1000}]}],)"
      R"("invoices":[{"id":"I1","date":"d","due_date":"e","contact_id":"C1","status":"paid","items":[)"
      R"({"product_id":"P1","qty":2,"unit_price":500,"amount":1000},{"description":"Jasa","qty":1,"price":7,"total":7},)"
      R"(["P2",null,3,4,null,null],["P2"]]}],)"
      R"("bills":[],"bank_transactions":[{"id":"B1","date":"d","description":"x","amount":5,"type":"deposit",)"
      R"("reference":{"nested":[1,{"a":null}]},"contact_id":null}])");
  auto read = read_sample_data(text);
  // An item array of one value stops at its required quantity.
  ASSERT_FALSE(read);
  // The 2 is the place of the quantity counted from zero, after product and description, not the
  // number of values given, which is one. The position is left out of the comparison, so the text
  // above can change without a new column here.
  EXPECT_NE(read.error().message.find("invalid length 2, expected struct SampleInvoiceItem with 6 elements"),
            std::string::npos);

  std::string fixed = text;
  // The 8 characters replaced are the comma, the short item and the bracket closing the items; the
  // `]` put back closes them again, which leaves three items. The search cannot stop at the
  // earlier product or item that begins with `["P2",`, because a comma follows the name there.
  fixed.replace(fixed.find(R"(,["P2"]])"), 8, "]");
  auto ok = read_sample_data(fixed);
  ASSERT_TRUE(ok) << ok.error().message;
  ASSERT_EQ(ok->contacts.size(), 1u);
  EXPECT_EQ(ok->contacts[0].address, "Jl. A");
  ASSERT_EQ(ok->products.size(), 3u);
  EXPECT_EQ(ok->products[0].price, 1000.0);
  // A stock left out and a stock of null both read as no value, while the 0 of the third product
  // stays a value of its own. Code using the stock can thus tell an unknown quantity from none on
  // hand.
  EXPECT_FALSE(ok->products[0].stock);
  EXPECT_FALSE(ok->products[1].stock);
  ASSERT_TRUE(ok->products[2].stock);
  EXPECT_EQ(*ok->products[2].stock, 0.0);
  EXPECT_FALSE(ok->journals[0].lines[1].account_name);
  const auto& items = ok->invoices[0].items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].price, 500.0);  // read from `unit_price`
  EXPECT_EQ(items[1].price, 7.0);
  EXPECT_EQ(items[1].total, 7.0);
  // `amount` and `total` are separate fields: this item gives a total of 7, and the reader does
  // not copy it into the amount.
  EXPECT_FALSE(items[1].amount);
  EXPECT_EQ(items[2].qty, 3.0);
  EXPECT_FALSE(items[2].description);
  // The invoice names no total, and none is worked out from its items.
  EXPECT_FALSE(ok->invoices[0].total);
  // The transaction is read even though its `reference` holds a nested object and its `contact_id`
  // is null.
  EXPECT_EQ(ok->bank_transactions[0].type, "deposit");
}

// The check of the values names a refused value by the line its record
// begins on: escaped line feeds inside texts do not count, carriage returns
// before them do not either, and records of one line share it.
TEST(SampleFormat, EachRecordKnowsTheLineItBeginsOn) {
  const std::string text = R"({"meta":)" + kMeta + ",\r\n" +
                           R"("contacts":[)" "\n\n"
                           R"(["C1","A\nB","customer","1","x"], {"id":"C2","name":"B","type":"customer","phone":"2","address":"y"})"
                           "\n"
                           R"(],"products":[],"journals":[{"id":"J1","date":"d","description":"x","lines":[)"
                           "\r\n"
                           R"({"account":"1","debit":1,"credit":0},)"
                           "\n"
                           R"(  {"account":"2","debit":0,"credit":1}]}],"invoices":[],"bills":[],"bank_transactions":[]})";
  auto read = read_sample_data(text);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->contacts.size(), 2u);
  EXPECT_EQ(read->contacts[0].line, 4u);
  EXPECT_EQ(read->contacts[1].line, 4u);
  ASSERT_EQ(read->journals.size(), 1u);
  EXPECT_EQ(read->journals[0].line, 5u);
  ASSERT_EQ(read->journals[0].lines.size(), 2u);
  EXPECT_EQ(read->journals[0].lines[0].line, 6u);
  EXPECT_EQ(read->journals[0].lines[1].line, 7u);
}

TEST(SampleFormat, EscapesAreResolvedInKeysAndValues) {
  auto read = read_sample_data(R"({"m\u0065ta":{"name":"Caf\u00e9 \ud83d\ude00","industry":"a\/b","period_start":"",)"
                               R"("period_end":"","description":"x\ny"})" +
                               kEmptyArrays + "}");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->meta.name, "Caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(read->meta.industry, "a/b");
  EXPECT_EQ(read->meta.description, "x\ny");
}

}  // namespace
}  // namespace bukira::commands::sample
