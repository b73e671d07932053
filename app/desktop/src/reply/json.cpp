#include "reply/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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
    case Json::value_t::binary: out += "null"; break;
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

JsonTooDeep::JsonTooDeep(int limit)
    : std::runtime_error("Argumen bersarang terlalu dalam: lebih dari " + std::to_string(limit) + " tingkat.") {}

std::size_t json_string_end(std::string_view text, std::size_t open) {
  std::size_t close = open;
  std::size_t backslashes = 0;
  do {
    close = text.find('"', close + 1);
    if (close == std::string_view::npos) return close;
    backslashes = 0;
    while (text[close - 1 - backslashes] == '\\') ++backslashes;
  } while (backslashes % 2 == 1);
  return close;
}

std::optional<std::vector<std::string_view>> json_item_runs(std::string_view items, std::size_t run_bytes) {
  std::vector<std::string_view> runs;
  std::size_t begin = 0;
  int depth = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    switch (items[i]) {
      case '"':
        i = json_string_end(items, i);
        if (i == std::string_view::npos) return std::nullopt;
        break;
      case '[':
      case '{':
        ++depth;
        break;
      case ']':
      case '}':
        if (--depth < 0) return std::nullopt;
        break;
      case ',':
        if (depth == 0 && i - begin >= run_bytes) {
          runs.push_back(items.substr(begin, i - begin));
          begin = i + 1;
        }
        break;
      default:
        break;
    }
  }
  if (depth != 0) return std::nullopt;
  runs.push_back(items.substr(begin));
  return runs;
}

bool is_json_space(std::string_view text) { return text.find_first_not_of(" \n\r\t") == std::string_view::npos; }

namespace {

// What one pass over a text finds out before anything is built: whether it
// nests too deeply, and its largest array, if its brackets pair up. Brackets
// inside strings do not count.
struct Shape {
  bool too_deep = false;
  bool paired = true;
  std::size_t begin = 0;  // the largest array's '[' ...
  std::size_t end = 0;    // ... and its ']'; equal when there is none
  std::size_t ordinal = 0;  // how many arrays open before it
};

Shape shape_of(std::string_view text, int limit) {
  struct Open {
    std::size_t at;
    std::size_t ordinal;  // npos for an object
  };
  Shape shape;
  std::vector<Open> open;
  std::size_t arrays = 0;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        i = json_string_end(text, i);
        if (i == std::string_view::npos) return shape;  // the parser refuses it
        break;
      case '[':
      case '{':
        if (++depth > limit) {
          shape.too_deep = true;
          return shape;
        }
        open.push_back({i, text[i] == '[' ? arrays++ : std::string_view::npos});
        break;
      case ']':
      case '}':
        --depth;
        if (open.empty()) {
          shape.paired = false;
          break;
        }
        if (open.back().ordinal != std::string_view::npos && i - open.back().at > shape.end - shape.begin) {
          shape.begin = open.back().at;
          shape.end = i;
          shape.ordinal = open.back().ordinal;
        }
        open.pop_back();
        break;
      default:
        break;
    }
  }
  shape.paired = shape.paired && open.empty();
  return shape;
}

// The array's items read run by run, each run on a thread of its own (here,
// when the system gives no more threads); nullopt when a run is not JSON, for
// the parser to refuse the whole text.
std::optional<Json> read_runs(const std::vector<std::string_view>& runs) {
  std::vector<std::optional<Json>> values(runs.size());
  const auto read = [&values, &runs](std::size_t r) {
    std::string run;
    run.reserve(runs[r].size() + 2);
    run += '[';
    run += runs[r];
    run += ']';
    try {
      values[r] = Json::parse(run);
    } catch (const std::exception&) {
    }
  };
  {
    std::vector<std::jthread> readers;
    readers.reserve(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      try {
        readers.emplace_back(read, r);
      } catch (const std::system_error&) {
        read(r);
      }
    }
  }
  std::size_t count = 0;
  for (const auto& value : values) {
    if (!value) return std::nullopt;
    count += value->size();
  }
  Json items = Json::array();
  auto& all = items.get_ref<Json::array_t&>();
  all.reserve(count);
  for (auto& value : values) {
    for (auto& item : value->get_ref<Json::array_t&>()) all.push_back(std::move(item));
  }
  return items;
}

// The value `where` holds, or a value inside it, that is binary: a reading of
// JSON text makes none, so it marks a place.
Json* find_binary(Json& where) {
  if (where.is_binary()) return &where;
  if (!where.is_structured()) return nullptr;
  for (auto& inner : where) {
    if (Json* found = find_binary(inner)) return found;
  }
  return nullptr;
}

// The text read with its largest array's items read apart: the text around
// the array, with the array left empty, is read with a mark in the array's
// place (it is the `ordinal`th to open, there as in the whole text), and the
// items are put where the mark is once all is read. Putting them in as the
// array closes would let them be copied whole when the object holding them
// grows by a member after it.
std::optional<Json> read_in_runs(std::string_view text, const Shape& shape, std::size_t run_bytes) {
  const std::string_view inside = text.substr(shape.begin + 1, shape.end - shape.begin - 1);
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const auto runs = json_item_runs(inside, std::max(run_bytes, inside.size() / processors + 1));
  // A run of nothing (an item missing, as a trailing comma leaves one) is
  // left for the parser to refuse with the whole text.
  if (!runs || runs->size() < 2 || std::any_of(runs->begin(), runs->end(), is_json_space)) return std::nullopt;
  auto items = read_runs(*runs);
  if (!items) return std::nullopt;
  std::string around;
  around.reserve(text.size() - (shape.end - shape.begin) + 1);
  around.append(text.substr(0, shape.begin + 1));
  around.append(text.substr(shape.end));
  std::size_t arrays = 0;
  std::vector<bool> is_it;
  Json value = Json::parse(around, [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::array_start) {
      is_it.push_back(arrays++ == shape.ordinal);
    } else if (event == Json::parse_event_t::array_end) {
      if (is_it.back()) parsed = Json::binary({});
      is_it.pop_back();
    }
    return true;
  });
  // A later member of the same name may have taken the array's place, as it
  // would in the whole text's reading; then the items are not in the value.
  if (Json* place = find_binary(value)) *place = std::move(*items);
  return value;
}

}  // namespace

Json parse_json(std::string_view text, int max_depth, std::size_t run_bytes) {
  const Shape shape = shape_of(text, max_depth);
  if (shape.too_deep) throw JsonTooDeep(max_depth);
  if (shape.paired && shape.end - shape.begin >= run_bytes) {
    if (auto value = read_in_runs(text, shape, run_bytes)) return std::move(*value);
  }
  return Json::parse(text.begin(), text.end());
}

}  // namespace bukira::command
