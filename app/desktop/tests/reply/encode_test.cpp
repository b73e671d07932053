/*
 * Checks the text that reply values are written as, from bare scalars up to nested records. Values
 * pass through a helper that produces the text twice, once directly and once by way of a Json
 * tree, and expects the two to agree before the test compares the result with a literal or parses
 * it back. Two local record types supply nested, optional and list fields, and two application
 * records and a parsed Json document go through the same checks. The expected literals fix key
 * order, spacing and number form exactly, so a change to any of these shows up here.
 */
#include "reply/encode.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "commands/books/accounts.h"
#include "commands/books/audit.h"
#include "reply/json.h"

namespace bukira::command {
namespace {

// An aggregate that the tests fill by position, as in Line{"Kopi", 2.0, "p1"}, so reordering the
// members breaks those initialisers. The tuple in fields() sets the names and order of the keys in
// the expected text.
struct Line {
  std::string description;
  double amount = 0;
  std::optional<std::string> product_id;

  static constexpr auto fields() {
    return std::tuple{field("description", &Line::description), field("amount", &Line::amount),
                      field("product_id", &Line::product_id)};
  }
};

// Field order deliberately not alphabetical.
struct Document {
  std::string zeta;
  int64_t number = 0;
  bool paid = false;
  std::optional<double> discount;
  std::vector<Line> lines;
  std::vector<std::string> tags;
  std::optional<Line> first_line;
  double total = 0;
  int32_t month = 0;
  std::string alpha;

  static constexpr auto fields() {
    return std::tuple{field("zeta", &Document::zeta),
                      field("number", &Document::number),
                      field("paid", &Document::paid),
                      field("discount", &Document::discount),
                      field("lines", &Document::lines),
                      field("tags", &Document::tags),
                      field("first_line", &Document::first_line),
                      field("total", &Document::total),
                      field("month", &Document::month),
                      field("alpha", &Document::alpha)};
  }
};

// Replies are written straight from the value; the Json tree gives the same text.
std::string text_of(const auto& value) {
  // EXPECT_EQ rather than ASSERT_EQ: when the two writers disagree, the direct text is still
  // returned and the caller's own comparison runs too, showing which of them moved.
  std::string direct = to_reply_text(value);
  EXPECT_EQ(direct, to_json_text(encode(value)));
  return direct;
}

struct DoubleCase {
  double value;
  const char* text;
};

// Whole values keep a ".0" so they still read as floating point, and negative zero keeps its sign.
// 0.1 + 0.2 needs all its digits because it is a different double from 0.3. JSON has no NaN or
// infinity, so these become null.
TEST(EncodeReply, DoublesInShortestFormWithPointZeroOnWholeValues) {
  const DoubleCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-3.0, "-3.0"},
      {100.0, "100.0"},
      {150000.0, "150000.0"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {12000.5, "12000.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-1234567.89, "-1234567.89"},
      {1e15, "1000000000000000.0"},
      {9007199254740991.0, "9007199254740991.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

// The spelling of these values is left open, exponent or not; what must hold is that the text
// reads back to the identical double.
TEST(EncodeReply, ExtremeDoublesReadBackToTheSameValue) {
  const double values[] = {
      1e16, 1e20,   1.7976931348623157e308, 5e-324,          2.2250738585072014e-308,
      1e-7, 1.5e-5, 123456789.123456789,    -9.87654321e-10, 0.000001};
  for (double v : values) {
    const std::string text = text_of(v);
    double back = 0;
    // On failure from_chars leaves back at 0, which none of the values equals. The check on end
    // catches trailing characters, which from_chars would otherwise accept silently.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(ec, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    EXPECT_EQ(back, v) << text;
    // The page parses it as JSON too.
    EXPECT_EQ(parse_json(text).get<double>(), v) << text;
  }
}

TEST(EncodeReply, ScalarsNullAndBytes) {
  EXPECT_EQ(text_of(Nothing{}), "null");
  EXPECT_EQ(text_of(true), "true");
  EXPECT_EQ(text_of(false), "false");
  // The smallest int64_t is built by subtraction because 9223372036854775808 does not fit the type
  // before the minus sign is applied.
  EXPECT_EQ(text_of(int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
  EXPECT_EQ(text_of(int32_t{42}), "42");
  // uint8_t is usually a character type, so this guards against writing 200 as a raw byte.
  EXPECT_EQ(text_of(uint8_t{200}), "200");
  // An optional holding zero is written as its value; only an empty one becomes null.
  EXPECT_EQ(text_of(std::optional<int64_t>{0}), "0");
  EXPECT_EQ(text_of(std::string("abc")), R"("abc")");
  EXPECT_EQ(text_of(std::optional<std::string>{}), "null");
  EXPECT_EQ(text_of(std::vector<std::string>{}), "[]");
  EXPECT_EQ(text_of(std::vector<Line>{}), "[]");
  EXPECT_EQ(text_of(Bytes{{0, 1, 127, 128, 255}}), "[0,1,127,128,255]");
  EXPECT_EQ(text_of(Bytes{}), "[]");
}

TEST(EncodeReply, StringEscapes) {
  struct Case {
    // A std::string, not a char pointer, so that a value can contain a nul byte; that case passes
    // its length of 5 explicitly.
    std::string value;
    const char* json;
  } cases[] = {
      {"quote \" backslash \\", R"("quote \" backslash \\")"},
      {"", R"("")"},
      {"\"", R"("\"")"},
      {"\nstart, middle\x02 and end\\", R"("\nstart, middle\u0002 and end\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1a\x1b\x1f", R"("\u0001\u001a\u001b\u001f")"},
      {"del \x7f stays", "\"del \x7f stays\""},
      {"a/b </script>", R"("a/b </script>")"},
      {"Rp 1.500 – é ü 漢字 😀", R"("Rp 1.500 – é ü 漢字 😀")"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.json) << c.json;
}

TEST(EncodeReply, RecordFieldsInDeclaredOrderWithNullOptionalsAndEmptyLists) {
  // The members left unset still appear in the text, as false, null or [], so a key is not dropped
  // for being empty.
  Document doc;
  doc.zeta = "z";
  doc.number = 7;
  doc.total = 1500.0;
  doc.month = 12;
  doc.alpha = "a";
  EXPECT_EQ(
      text_of(doc),
      R"({"zeta":"z","number":7,"paid":false,"discount":null,"lines":[],"tags":[],"first_line":null,)"
      R"("total":1500.0,"month":12,"alpha":"a"})");

  doc.paid = true;
  doc.discount = 0.5;
  doc.lines = {Line{"Kopi", 2.0, "p1"}, Line{"Jasa", 0.25, std::nullopt}};
  doc.tags = {"x", ""};
  // The infinite amount turns into null inside a nested record too, and there looks the same as
  // the absent product_id.
  doc.first_line = Line{"Kopi", std::numeric_limits<double>::infinity(), std::nullopt};
  EXPECT_EQ(
      text_of(doc),
      R"({"zeta":"z","number":7,"paid":true,"discount":0.5,)"
      R"("lines":[{"description":"Kopi","amount":2.0,"product_id":"p1"},)"
      R"({"description":"Jasa","amount":0.25,"product_id":null}],"tags":["x",""],)"
      R"("first_line":{"description":"Kopi","amount":null,"product_id":null},"total":1500.0,"month":12,"alpha":"a"})");
}

TEST(EncodeReply, ApplicationRecords) {
  commands::Account account{"id-1", "org-1", "1-1000", "Kas", "asset", std::nullopt, true};
  EXPECT_EQ(
      text_of(account),
      R"({"id":"id-1","organization_id":"org-1","code":"1-1000","name":"Kas","account_type":"asset",)"
      R"("parent_id":null,"is_active":true})");
  // Filled by position: the first nullopt is entity_id, the last is user_id.
  commands::AuditLogEntry entry{"a",         "o",         "2025-01-01T00:00:00+00:00",
                                "create",    "contact",   std::nullopt,
                                "Kontak: B", std::nullopt};
  EXPECT_EQ(
      text_of(entry),
      R"({"id":"a","organization_id":"o","timestamp":"2025-01-01T00:00:00+00:00","action":"create",)"
      R"("entity_type":"contact","entity_id":null,"description":"Kontak: B","user_id":null})");
}

TEST(EncodeReply, JsonPassesThroughCompactWithItsOwnRules) {
  // "b" stands before "a" to show that written order survives, and 1 beside 2.0 that integers and
  // floating-point numbers stay distinct. In the raw string \t is two characters, which the parser
  // turns into a tab and the writer escapes again.
  const Json data = parse_json(R"({ "b" : [1, 2.0, -0.5, null, true],
                                    "a" : {"x": "tab\there/é"} })");
  EXPECT_EQ(to_json_text(data), R"({"b":[1,2.0,-0.5,null,true],"a":{"x":"tab\there/é"}})");
  EXPECT_EQ(text_of(std::vector<Json>{data, Json()}), R"([{"b":[1,2.0,-0.5,null,true],"a":{"x":"tab\there/é"}},null])");
}

}  // namespace
}  // namespace bukira::command
