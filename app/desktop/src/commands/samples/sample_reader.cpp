/*
 * Turns a JSON text into SampleData in one forward pass. Tables of keys pair the names in the text
 * with record members, and keys_for picks the table for a record. read_record sends a record to
 * read_object or read_array, and these hand its members to the read_value overload of the member's
 * type, which comes back to read_record for nested records. All steps share one place in the text,
 * pos_. A step that fails stores its message with its position and returns false, and its callers
 * must then return false at once, so that the first message stands.
 */
#include "commands/samples/sample_reader.h"

// The one reader of JSON text outside the JSON library. The format names the
// line and column where the reading stopped for every refusal, a value of the
// wrong type and a missing field included; the library's event interface
// gives a position only with its own refusals, tells its kinds of refusal
// apart only in the wording of its messages, and reads a byte-order mark and
// "01" (as 0, then refusing the 1) where the format refuses them at once.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "core/text_limits.h"

namespace bukira::commands::sample {

namespace {

// A key of a record: its member, its alias (items read `price` also from
// `unit_price`), the record name of its elements for arrays of records, and
// whether the array form may leave it out (an item's `description`).
template <class C, class M>
struct Key {
  std::string_view name;
  M C::*member;
  std::string_view alias = {};
  std::string_view element = {};
  bool may_be_absent_in_array = false;
};

// Leaves the alias empty and the key required in the array form; a key that needs either is
// written out as a Key, as in the item's table.
template <class C, class M>
constexpr Key<C, M> key(std::string_view name, M C::*member, std::string_view element = {}) {
  return {name, member, {}, element};
}

// The pointer only selects the overload and is not read. The order of a table matters twice: the
// array form takes its elements in this order, and the first missing key in this order is the one
// reported. The `line` member of a record is in no table, so a key "line" in the text is skipped
// like an unknown one.
constexpr auto keys_of(const SampleMeta*) {
  using R = SampleMeta;
  return std::tuple{key("name", &R::name), key("industry", &R::industry), key("period_start", &R::period_start),
                    key("period_end", &R::period_end), key("description", &R::description)};
}

constexpr auto keys_of(const SampleContact*) {
  using R = SampleContact;
  return std::tuple{key("id", &R::id), key("name", &R::name), key("type", &R::type), key("phone", &R::phone),
                    key("address", &R::address)};
}

constexpr auto keys_of(const SampleProduct*) {
  using R = SampleProduct;
  return std::tuple{key("id", &R::id),       key("name", &R::name), key("sku", &R::sku),    key("unit", &R::unit),
                    key("price", &R::price), key("cost", &R::cost), key("stock", &R::stock)};
}

constexpr auto keys_of(const SampleJournalLine*) {
  using R = SampleJournalLine;
  return std::tuple{key("account", &R::account), key("account_name", &R::account_name), key("debit", &R::debit),
                    key("credit", &R::credit)};
}

constexpr auto keys_of(const SampleJournal*) {
  using R = SampleJournal;
  return std::tuple{key("id", &R::id), key("date", &R::date), key("description", &R::description),
                    key("lines", &R::lines, "SampleJournalLine")};
}

constexpr auto keys_of(const SampleItem*) {
  using R = SampleItem;
  // Only `description` may be left out of the array form; the other optional members must stand
  // there, as null if need be. In the object form they may all be missing, because their members
  // are std::optional.
  return std::tuple{key("product_id", &R::product_id),
                    Key<R, std::optional<std::string>>{"description", &R::description, {}, {}, true},
                    key("qty", &R::qty),
                    Key<R, std::optional<double>>{"price", &R::price, "unit_price"},
                    key("amount", &R::amount),
                    key("total", &R::total)};
}

// The same keys serve invoices and bills; only the names of the records differ.
constexpr auto document_keys(std::string_view item_record) {
  using R = SampleDocument;
  return std::tuple{key("id", &R::id),
                    key("date", &R::date),
                    key("due_date", &R::due_date),
                    key("contact_id", &R::contact_id),
                    key("status", &R::status),
                    key("items", &R::items, item_record),
                    key("total", &R::total)};
}

constexpr auto keys_of(const SampleBankTx*) {
  using R = SampleBankTx;
  return std::tuple{key("id", &R::id), key("date", &R::date), key("description", &R::description),
                    key("amount", &R::amount), key("type", &R::type)};
}

constexpr auto keys_of(const SampleData*) {
  using R = SampleData;
  return std::tuple{key("meta", &R::meta, "SampleMeta"),
                    key("contacts", &R::contacts, "SampleContact"),
                    key("products", &R::products, "SampleProduct"),
                    key("journals", &R::journals, "SampleJournal"),
                    key("invoices", &R::invoices, "SampleInvoice"),
                    key("bills", &R::bills, "SampleBill"),
                    key("bank_transactions", &R::bank_transactions, "SampleBankTx")};
}

// Being no template, this overload wins over the general one below for documents. The record name
// has to come along because invoices and bills share one C++ type, and the items' name appears in
// refusals.
auto keys_for(const SampleDocument*, std::string_view record) {
  return document_keys(record == "SampleBill" ? "SampleBillItem" : "SampleInvoiceItem");
}
template <class R>
auto keys_for(const R* tag, std::string_view) {
  return keys_of(tag);
}

// Lets read_object see from a member's type whether its key may be missing.
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

// Nesting deeper than this inside a skipped value is refused, so that no text
// can exhaust the stack.
constexpr int kMaxDepth = 128;

// Plain decimal digits of a double, ".0" on whole values (as "floating point `{}`" shows it).
std::string describe_double(double value) {
  // The smallest doubles need over 300 digits after the point in fixed form, hence the large
  // buffer. The digits are the shortest that read back as the same double: 1e3 comes out as "1000"
  // and then gets its ".0".
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buf, end) : std::to_string(value);
  if (text.find('.') == std::string::npos && std::isfinite(value)) text += ".0";
  return text;
}

// Reads one text once: the place, the line count and the message are not reset. When read returns
// false, the record passed in may be partly filled and should be dropped.
class Reader {
 public:
  // Keeps a view and not a copy, so the text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  bool read(SampleData& out) {
    if (!read_record(out, "SampleData")) return false;
    // Only blanks may follow the outermost record; the first other byte is where the refusal is
    // placed.
    if (skip_blanks()) return fail_peek("trailing characters");
    return true;
  }

  std::string error() const { return error_; }

 private:
  // --- positions and failures -------------------------------------------

  // Line from 1 and column in bytes of the text before `index`.
  std::string position_of(size_t index) const {
    size_t line = 1, column = 0;
    for (size_t i = 0; i < index && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
  }

  // At the last byte read.
  bool fail(std::string message) {
    // pos_ is the number of bytes read, so counting that many bytes ends on the last one. Callers
    // that blame a byte must step over it first.
    error_ = std::move(message) + position_of(pos_);
    return false;
  }
  // At the byte looked at and not yet read.
  bool fail_peek(std::string message) {
    error_ = std::move(message) + position_of(std::min(pos_ + 1, text_.size()));
    return false;
  }

  // The text line, from 1, of the byte at the reading's place. The reading
  // only moves forward, so the count goes on from where it stopped last.
  size_t current_line() {
    // Passes over each byte once in the whole reading, however many records ask for their line.
    for (; counted_ < pos_; ++counted_) {
      if (text_[counted_] == '\n') ++line_;
    }
    return line_;
  }

  // --- bytes --------------------------------------------------------------

  bool at_end() const { return pos_ >= text_.size(); }
  // Needs a byte to be there: call it only after skip_blanks returned true or at_end returned
  // false.
  char peek() const { return text_[pos_]; }

  // Skips blanks; true when a byte follows.
  bool skip_blanks() {
    while (pos_ < text_.size()) {
      // These four are the blanks of JSON. A byte-order mark is not among them, so at the start of
      // a text it reaches the "expected value" refusal at column 1.
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
      ++pos_;
    }
    return false;
  }

  // The first letter has been read by the caller. What follows the word is not looked at here: in
  // "nullx" the word passes and the x is refused by the step that comes next.
  bool read_ident(std::string_view rest) {
    for (char expected : rest) {
      if (at_end()) return fail("EOF while parsing a value");
      if (text_[pos_++] != expected) return fail("expected ident");
    }
    return true;
  }

  // --- strings ------------------------------------------------------------

  bool read_hex4(uint32_t& out) {
    // With fewer than four bytes left the place is moved to the end, so that the refusal names the
    // end of the text and not the start of the escape.
    if (pos_ + 4 > text_.size()) {
      pos_ = text_.size();
      return fail("EOF while parsing a string");
    }
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      uint32_t digit = 0;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return fail("invalid escape");
      out = out * 16 + digit;
    }
    return true;
  }

  // Writes a code point as one to four bytes, six bits in each byte after the first: 0xE9 becomes
  // 0xC3 0xA9. The caller must have ruled out surrogates and joined pairs, as nothing is checked
  // here.
  static void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool read_unicode_escape(std::string& out) {
    uint32_t first = 0;
    if (!read_hex4(first)) return false;
    if (first >= 0xDC00 && first <= 0xDFFF) return fail("lone leading surrogate in hex escape");
    if (first < 0xD800 || first > 0xDBFF) {
      append_utf8(out, first);
      return true;
    }
    if (at_end()) return fail("EOF while parsing a string");
    if (text_[pos_] != '\\') {
      // The wrong byte is stepped over first, because fail places the message on the last byte
      // read.
      ++pos_;
      return fail("unexpected end of hex escape");
    }
    ++pos_;
    if (at_end()) return fail("EOF while parsing a string");
    if (text_[pos_] != 'u') {
      ++pos_;
      return fail("unexpected end of hex escape");
    }
    ++pos_;
    uint32_t second = 0;
    if (!read_hex4(second)) return false;
    if (second < 0xDC00 || second > 0xDFFF) return fail("lone leading surrogate in hex escape");
    // Each half carries ten bits: 0xD83D and 0xDE00 give 0x3D shifted left by ten, or 0x200, which
    // is 0xF600, and adding 0x10000 makes 0x1F600.
    append_utf8(out, (((first - 0xD800) << 10) | (second - 0xDC00)) + 0x10000);
    return true;
  }

  // Reads a string whose opening quote has been read.
  bool read_string_body(std::string& out) {
    // Needed because read_object and skip_value pass the same string again for each key.
    out.clear();
    while (true) {
      if (at_end()) return fail("EOF while parsing a string");
      char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Without the cast, bytes of 0x80 and up would be negative where char is signed, and text in
      // UTF-8 would be refused as control characters. Such bytes are copied as they stand.
      if (static_cast<unsigned char>(c) < 0x20) {
        ++pos_;
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      }
      ++pos_;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return fail("EOF while parsing a string");
      char escape = text_[pos_++];
      switch (escape) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!read_unicode_escape(out)) return false;
          break;
        default: return fail("invalid escape");
      }
    }
  }

  // --- numbers ------------------------------------------------------------

  struct Number {
    // Says which one of u, i and f holds the value; the others keep their zeros.
    enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
    uint64_t u = 0;
    int64_t i = 0;
    double f = 0;
    std::string written;  // a Float's text, as the file writes it
    // Whole numbers above 2^53 may lose their last digits here: 9007199254740993 has no exact
    // double.
    double as_double() const {
      switch (kind) {
        case Kind::Unsigned: return static_cast<double>(u);
        case Kind::Signed: return static_cast<double>(i);
        case Kind::Float: return f;
      }
      return f;
    }
    std::string describe() const {
      switch (kind) {
        case Kind::Unsigned: return "integer `" + std::to_string(u) + "`";
        case Kind::Signed: return "integer `" + std::to_string(i) + "`";
        case Kind::Float: return "floating point `" + describe_double(f) + "`";
      }
      return {};
    }
  };

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Reads a number starting at the current byte (a minus sign or a digit).
  bool read_number(Number& out) {
    // Follows the number grammar of JSON byte by byte and only then converts, because the library
    // calls below accept forms that JSON does not. The end of the number is simply the first byte
    // that does not fit; whether that byte may stand there is for the caller's next step.
    const size_t start = pos_;
    bool negative = false;
    if (peek() == '-') {
      negative = true;
      ++pos_;
    }
    if (at_end()) return fail("EOF while parsing a value");
    char first = text_[pos_++];
    if (first == '0') {
      // A zero must stand alone before a point or an exponent: "01" is refused at the 1, column 2.
      if (!at_end() && is_digit(peek())) return fail_peek("invalid number");
    } else if (!is_digit(first)) {
      return fail("invalid number");
    }
    while (!at_end() && is_digit(peek())) ++pos_;
    bool fraction = false;
    if (!at_end() && peek() == '.') {
      fraction = true;
      ++pos_;
      if (at_end()) return fail_peek("EOF while parsing a value");
      if (!is_digit(peek())) return fail_peek("invalid number");
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      fraction = true;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) return fail("EOF while parsing a value");
      if (!is_digit(text_[pos_++])) return fail("invalid number");
      while (!at_end() && is_digit(peek())) ++pos_;
    }
    // The copy gives strtod the closing null byte that a view into the text lacks.
    const std::string digits(text_.substr(start, pos_ - start));
    if (!fraction) {
      // from_chars takes no minus sign for an unsigned type, so the sign is left out and applied
      // below.
      const char* b = digits.data() + (negative ? 1 : 0);
      uint64_t magnitude = 0;
      auto [end, ec] = std::from_chars(b, digits.data() + digits.size(), magnitude);
      if (ec == std::errc() && end == digits.data() + digits.size()) {
        if (!negative) {
          out.kind = Number::Kind::Unsigned;
          out.u = magnitude;
          return true;
        }
        // The negative range reaches one further than the positive one. For -9223372036854775808
        // the magnitude does not fit int64_t, so INT64_MIN is set directly instead of negating. A
        // magnitude beyond that falls through to the double.
        if (magnitude <= static_cast<uint64_t>(INT64_MAX) + 1) {
          out.kind = Number::Kind::Signed;
          out.i = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
          return true;
        }
      }
    }
    // Fractions, exponents and whole numbers beyond 64 bits: the nearest double.
    double value = std::strtod(digits.c_str(), nullptr);
    // Catches overflow, such as 1e400. A value too small for a double comes back as zero or close
    // to it and is kept.
    if (!std::isfinite(value)) return fail("number out of range");
    out.kind = Number::Kind::Float;
    out.f = value;
    out.written = digits;
    return true;
  }

  // --- values of the wrong type ---------------------------------------------

  // Reads the value found where `expected` was due and fails naming it.
  bool fail_invalid_type(std::string_view expected) {
    // A scalar is read to its end, so the message is placed on its last byte, and a malformed one
    // fails with its own message instead. In {"meta":{"name":5}} the refusal stands at column 17,
    // on the 5. An array or object is not entered, so there the place is the byte before its
    // bracket.
    std::string found;
    switch (peek()) {
      case 'n':
        ++pos_;
        if (!read_ident("ull")) return false;
        found = "null";
        break;
      case 't':
        ++pos_;
        if (!read_ident("rue")) return false;
        found = "boolean `true`";
        break;
      case 'f':
        ++pos_;
        if (!read_ident("alse")) return false;
        found = "boolean `false`";
        break;
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': {
        Number n;
        if (!read_number(n)) return false;
        found = n.describe();
        break;
      }
      case '"': {
        ++pos_;
        std::string text;
        if (!read_string_body(text)) return false;
        found = "string \"" + text + "\"";
        break;
      }
      case '[': found = "sequence"; break;
      case '{': found = "map"; break;
      default: return fail_peek("expected value");
    }
    return fail("invalid type: " + found + ", expected " + std::string(expected));
  }

  // --- typed values -----------------------------------------------------------

  bool read_value(std::string& out, std::string_view) {
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    if (peek() != '"') return fail_invalid_type("a string");
    ++pos_;
    return read_string_body(out);
  }

  bool read_value(double& out, std::string_view) {
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    if (peek() != '-' && !is_digit(peek())) return fail_invalid_type("f64");
    Number n;
    if (!read_number(n)) return false;
    out = n.as_double();
    return true;
  }

  // Money, with the text it is written in where its double would hide a
  // digit finer than a sen (EnteredAmount).
  bool read_value(EnteredAmount& out, std::string_view) {
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    if (peek() != '-' && !is_digit(peek())) return fail_invalid_type("f64");
    Number n;
    if (!read_number(n)) return false;
    // Only a number with a fraction, an exponent or more than 64 bits has its text in `written`;
    // for other whole numbers this passes an empty text and 0.
    out = EnteredAmount(n.as_double(), finer_than_its_double(n.written, n.f) ? n.written : std::string());
    return true;
  }

  template <class T>
  bool read_value(std::optional<T>& out, std::string_view element) {
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    // No other JSON value begins with n, so one byte settles it: the rest must spell null. A null
    // leaves the member as a missing key would.
    if (peek() == 'n') {
      ++pos_;
      if (!read_ident("ull")) return false;
      out.reset();
      return true;
    }
    T value{};
    if (!read_value(value, element)) return false;
    out = std::move(value);
    return true;
  }

  // Elements are read as records, so T must be a type that keys_for knows, and `element` is the
  // name that refusals give it.
  template <class T>
  bool read_value(std::vector<T>& out, std::string_view element) {
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    if (peek() != '[') return fail_invalid_type("a sequence");
    ++pos_;
    out.clear();
    bool first = true;
    while (true) {
      bool more;
      if (!next_element(first, more)) return false;
      if (!more) break;
      T value{};
      if (!read_record(value, element)) return false;
      out.push_back(std::move(value));
    }
    return end_array();
  }

  // Serves a member that is itself a record, such as `meta`. Strings, amounts, optionals and
  // vectors are classes too, but their own overloads are the better match and are chosen first.
  template <class R>
    requires std::is_class_v<R>
  bool read_value(R& out, std::string_view element) {
    return read_record(out, element);
  }

  // --- arrays and objects ---------------------------------------------------

  // Moves to the next element of an array; `more` false at its closing bracket
  // (left to end_array).
  bool next_element(bool& first, bool& more) {
    // The closing bracket is looked at but not read, so asking again gives the same answer;
    // read_array relies on this when an element is left out. A comma before the first element is
    // not caught here: `more` is true and the value's reader refuses the comma.
    if (!skip_blanks()) return fail_peek("EOF while parsing a list");
    char c = peek();
    if (c == ']') {
      more = false;
      return true;
    }
    if (!first) {
      if (c != ',') return fail_peek("expected `,` or `]`");
      ++pos_;
      if (!skip_blanks()) return fail_peek("EOF while parsing a value");
      if (peek() == ']') return fail_peek("trailing comma");
    }
    first = false;
    more = true;
    return true;
  }

  bool end_array() {
    if (!skip_blanks()) return fail_peek("EOF while parsing a list");
    char c = peek();
    if (c == ']') {
      ++pos_;
      return true;
    }
    // Reached when read_array has filled all members and the text still goes on: a further element
    // is refused as trailing characters, a bare comma as a trailing comma.
    if (c == ',') {
      ++pos_;
      if (skip_blanks() && peek() == ']') return fail_peek("trailing comma");
      return fail_peek("trailing characters");
    }
    return fail_peek("trailing characters");
  }

  // Moves to the next key of an object and reads it; `more` false at the
  // closing brace (left to end_object).
  bool next_key(bool& first, bool& more, std::string& key) {
    if (!skip_blanks()) return fail_peek("EOF while parsing an object");
    char c = peek();
    if (c == '}') {
      more = false;
      return true;
    }
    // A comma is due only between keys. One before the first key fails below as a key that is not
    // a string.
    if (!first) {
      if (c != ',') return fail_peek("expected `,` or `}`");
      ++pos_;
      if (!skip_blanks()) return fail_peek("EOF while parsing a value");
      c = peek();
    }
    first = false;
    if (c == '}') return fail_peek("trailing comma");
    if (c != '"') return fail_peek("key must be a string");
    ++pos_;
    more = true;
    return read_string_body(key);
  }

  bool read_colon() {
    if (!skip_blanks()) return fail_peek("EOF while parsing an object");
    if (peek() != ':') return fail_peek("expected `:`");
    ++pos_;
    return true;
  }

  bool end_object() {
    if (!skip_blanks()) return fail_peek("EOF while parsing an object");
    char c = peek();
    if (c == '}') {
      ++pos_;
      return true;
    }
    if (c == ',') return fail_peek("trailing comma");
    return fail_peek("trailing characters");
  }

  // Reads any well-formed value and drops it.
  bool skip_value(int depth) {
    // Skipped values are held to the same grammar as kept ones, so a bad escape or a number out of
    // range under an unknown key still refuses the whole text.
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    char c = peek();
    switch (c) {
      case 'n': ++pos_; return read_ident("ull");
      case 't': ++pos_; return read_ident("rue");
      case 'f': ++pos_; return read_ident("alse");
      case '"': {
        ++pos_;
        std::string ignored;
        return read_string_body(ignored);
      }
      case '[': {
        // The depth starts at 0 for each skipped value, so 128 nested brackets pass and the 129th
        // is refused. Typed records need no such limit, since their types bound the nesting.
        if (depth >= kMaxDepth) return fail("recursion limit exceeded");
        ++pos_;
        bool first = true;
        while (true) {
          bool more;
          if (!next_element(first, more)) return false;
          if (!more) break;
          if (!skip_value(depth + 1)) return false;
        }
        return end_array();
      }
      case '{': {
        if (depth >= kMaxDepth) return fail("recursion limit exceeded");
        ++pos_;
        bool first = true;
        std::string key;
        while (true) {
          bool more;
          if (!next_key(first, more, key)) return false;
          if (!more) break;
          if (!read_colon() || !skip_value(depth + 1)) return false;
        }
        return end_object();
      }
      default:
        if (c == '-' || is_digit(c)) {
          Number ignored;
          return read_number(ignored);
        }
        return fail_peek("expected value");
    }
  }

  // A failure of the record itself (a missing, repeated or short key) is
  // placed where the reading stands once blanks after it are passed.
  bool fail_record(std::string message) {
    skip_blanks();
    return fail(std::move(message));
  }

  template <class R>
  bool read_record(R& out, std::string_view name) {
    if (!skip_blanks()) return fail_peek("EOF while parsing a value");
    // Must come after the blanks are skipped, so that a record whose brace stands on the line
    // after the comma gets its own line. Records without a `line` member, SampleMeta and
    // SampleData, leave this out at compile time.
    if constexpr (requires { out.line; }) out.line = current_line();
    auto keys = keys_for(static_cast<const R*>(nullptr), name);
    if (peek() == '{') {
      ++pos_;
      return read_object(out, keys);
    }
    if (peek() == '[') {
      ++pos_;
      return read_array(out, keys, name);
    }
    return fail_invalid_type("struct " + std::string(name));
  }

  // Takes the keys in whatever order the text has them. `seen` has one place for each key of the
  // table and serves both the check for repeats and the one for missing keys.
  template <class R, class Keys>
  bool read_object(R& out, const Keys& keys) {
    constexpr size_t n = std::tuple_size_v<Keys>;
    std::array<bool, n> seen{};
    bool first = true;
    std::string name;
    while (true) {
      bool more;
      if (!next_key(first, more, name)) return false;
      if (!more) break;
      bool matched = false;
      std::optional<std::string> failure;
      size_t index = 0;
      auto take = [&](const auto& k) {
        // Counted before the early returns, so that i stays the key's place in the table.
        const size_t i = index++;
        if (matched || failure) return;
        if (name != k.name && (k.alias.empty() || name != k.alias)) return;
        matched = true;
        // An alias shares the place of its key, so an item with both `price` and `unit_price` is
        // refused as a duplicate of `price`.
        if (seen[i]) {
          failure = "duplicate field `" + std::string(k.name) + "`";
          return;
        }
        seen[i] = true;
        // An empty failure means that error_ is already set by the value's reader; a message put
        // over it would lose the true position.
        if (!read_colon() || !read_value(out.*(k.member), k.element)) failure = std::string();
      };
      std::apply([&](const auto&... k) { (take(k), ...); }, keys);
      if (failure) {
        if (failure->empty()) return false;  // the value's own failure, already placed
        end_object_quietly();
        return fail(*failure);
      }
      // An unknown key is no error: its value is checked for form and dropped. Repeats of such
      // keys are not noticed.
      if (!matched && (!read_colon() || !skip_value(0))) return false;
    }
    // The first required key never seen, in declaration order.
    std::optional<std::string> missing;
    size_t index = 0;
    auto require = [&](const auto& k) {
      const size_t i = index++;
      using M = std::remove_reference_t<decltype(out.*(k.member))>;
      if (!missing && !seen[i] && !is_optional<M>) missing = std::string(k.name);
    };
    std::apply([&](const auto&... k) { (require(k), ...); }, keys);
    if (missing) {
      end_object_quietly();
      return fail("missing field `" + *missing + "`");
    }
    return end_object();
  }

  // After a failure of the record itself the reading still looks for the
  // closing brace, which decides the position of the message.
  void end_object_quietly() {
    // Sets no message and reports nothing, so the caller's fail decides both.
    if (skip_blanks() && peek() == '}') ++pos_;
  }
  void end_array_quietly() {
    if (skip_blanks() && peek() == ']') ++pos_;
  }

  template <class R, class Keys>
  bool read_array(R& out, const Keys& keys, std::string_view name) {
    constexpr size_t n = std::tuple_size_v<Keys>;
    bool first = true;
    size_t position = 0;
    std::optional<size_t> short_at;
    bool failed = false;
    // Runs once for each key, in table order, as the comma fold guarantees. After a failure or a
    // short array the remaining keys do nothing.
    auto take = [&](const auto& k) {
      if (failed || short_at) return;
      bool more;
      if (!next_element(first, more)) {
        failed = true;
        return;
      }
      if (!more) {
        if (k.may_be_absent_in_array) {
          // A left-out description still counts as a place. An item written ["p1"] passes here
          // with position 2, then finds no qty and is refused with "invalid length 2".
          ++position;
          return;
        }
        short_at = position;
        return;
      }
      if (!read_value(out.*(k.member), k.element)) {
        failed = true;
        return;
      }
      ++position;
    };
    std::apply([&](const auto&... k) { (take(k), ...); }, keys);
    if (failed) return false;
    if (short_at) {
      end_array_quietly();
      return fail("invalid length " + std::to_string(*short_at) + ", expected struct " + std::string(name) + " with " +
                  std::to_string(n) + " elements");
    }
    return end_array();
  }

  std::string_view text_;
  // The number of bytes read so far; it does not go back or pass the end of the text.
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t counted_ = 0;  // the bytes counted into line_
  std::string error_;
};

}  // namespace

Result<SampleData> read_sample_data(std::string_view text) {
  // The size is checked before a byte is parsed, and this refusal carries no position.
  if (auto oversized = oversized_file(text)) return *std::move(oversized);
  Reader reader(text);
  SampleData data;
  // On failure the partly filled data is dropped here, and the caller gets only the message.
  if (!reader.read(data)) return Error{reader.error()};
  return data;
}

}  // namespace bukira::commands::sample
