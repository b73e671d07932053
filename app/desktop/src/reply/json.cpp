#include "reply/json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/values.h"

namespace bukira::command {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto plain = [](unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; };
  size_t clean = 0;
  while (clean < text.size() && plain(static_cast<unsigned char>(text[clean]))) ++clean;
  if (clean == text.size()) {
    // Most texts need no escape: quotes and text in one step.
    const size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* p = out.data() + at;
    *p = '"';
    std::memcpy(p + 1, text.data(), text.size());
    p[text.size() + 1] = '"';
    return;
  }
  out += '"';
  // Characters that need no escape are copied in runs, not one by one.
  size_t run = 0;
  for (size_t i = clean; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (plain(c)) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0x0f];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

namespace {

void write_value(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: append_json_integer(out, value.get<int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<uint64_t>()); break;
    case Json::value_t::number_float: append_reply_double(out, value.get<double>()); break;
    case Json::value_t::string: append_json_string(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::binary: {
      const std::string_view kept = kept_number_text(value);
      out += kept.empty() ? std::string_view("null") : kept;
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        write_value(out, element);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key);
        out += ':';
        write_value(out, member);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

void append_reply_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[64];
  // Whole values of ordinary size in plain digits with ".0"; the rest in the
  // shortest form that reads back to the same double.
  if (value == std::trunc(value) && std::fabs(value) < 1e16) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    out.append(buf, end);
    out += ".0";
    return;
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_json_integer(std::string& out, int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_json_value(std::string& out, const Json& value) { write_value(out, value); }

std::string format_reply_double(double value) {
  std::string out;
  append_reply_double(out, value);
  return out;
}

std::string to_json_text(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

std::string_view kept_number_text(const Json& value) {
  if (!value.is_binary()) return {};
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kNumberTextSubtype) return {};
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<double> number_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer: return static_cast<double>(value.get<int64_t>());
    case Json::value_t::number_unsigned: return static_cast<double>(value.get<uint64_t>());
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::binary: {
      const std::string_view text = kept_number_text(value);
      if (text.empty()) return std::nullopt;
      double read = 0;
      // The text was read as this number when it was kept.
      std::from_chars(text.data(), text.data() + text.size(), read);
      return read;
    }
    default: return std::nullopt;
  }
}

JsonTooDeep::JsonTooDeep(int limit)
    : std::runtime_error("Argumen bersarang terlalu dalam: lebih dari " + std::to_string(limit) + " tingkat.") {}

namespace {

// Builds the value of a text from the library's events as its own reading
// does (a later member of an object's name takes the earlier one's place),
// and stops the reading at the first array or object deeper than its limit:
// the only reason it stops one. Only the innermost open array or object
// grows, so the places of those around it stay put.
class ValueBuilder {
 public:
  ValueBuilder(Json& root, int max_depth) : root_(root), max_depth_(max_depth) {}

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(Json::number_integer_t value) { return add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
  bool number_float(Json::number_float_t value, const std::string& text) {
    if (finer_than_its_double(text, value)) {
      return add(Json::binary(Json::binary_t::container_type(text.begin(), text.end()), kNumberTextSubtype));
    }
    return add(value);
  }
  bool string(std::string& value) { return add(std::move(value)); }
  bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool key(std::string& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  // An object's members go in once it closes, into room made for all of
  // them: the library's object, growing member by member, would copy the
  // members it holds, whole, each time it makes room (a record's data, a
  // whole book's records).
  bool end_object() {
    Open& closed = open_.back();
    closed.value->get_ref<Json::object_t&>().reserve(closed.members.size());
    for (auto& [name, member] : closed.members) (*closed.value)[std::move(name)] = std::move(member);
    open_.pop_back();
    return true;
  }
  // The library's own refusal (a parse_error, or out_of_range for a number
  // beyond a double), thrown as its plain reading throws it.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& refusal) {
    throw refusal;
  }

 private:
  struct Open {
    Json* value;                                        // the array or object
    std::vector<std::pair<std::string, Json>> members;  // an object's, read so far
  };

  // Puts `value` where the reading stands; where it now lies.
  Json* place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Open& into = open_.back();
    if (into.value->is_array()) {
      auto& items = into.value->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    into.members.emplace_back(std::move(key_), std::move(value));
    return &into.members.back().second;
  }
  bool add(Json&& value) {
    place(std::move(value));
    return true;
  }
  bool open(Json&& empty) {
    if (static_cast<int>(open_.size()) >= max_depth_) return false;
    Json* value = place(std::move(empty));
    open_.push_back({value, {}});
    return true;
  }

  Json& root_;
  const int max_depth_;
  std::vector<Open> open_;  // the arrays and objects being read, outermost first
  std::string key_;
};

}  // namespace

Json parse_json(std::string_view text, int max_depth) {
  Json value;
  ValueBuilder builder(value, max_depth);
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) throw JsonTooDeep(max_depth);
  return value;
}

}  // namespace bukira::command
