/*
 * Turns the JSON arguments of plug-in calls into typed requests, and an HTTP response back into
 * JSON. The readers for messages, file dialogs, opening addresses, fetches and secrets build on
 * read_plugin_arg, which finds one key, decodes it and words the error with the operation's name.
 * Each reader stops at the first bad argument, so its caller gets either a complete request or an
 * error. Nothing is shown, opened or sent here, and no state is kept between calls.
 */
#include "shell/plugins/plugin_args.h"

#include <span>

#include "core/utf8.h"
#include "reply/decode.h"
#include "reply/describe.h"

namespace bukira::shell {

template <class T>
Result<T> read_plugin_arg(const command::Json& args, std::string_view operation, std::string_view key) {
  const command::Json* member = nullptr;
  // Arguments that are not an object are treated like an object without the key: an optional value
  // comes back empty, a required one fails as missing.
  if (args.is_object()) {
    if (auto it = args.find(std::string(key)); it != args.end()) member = &*it;
  }
  if (!member) {
    if constexpr (command::is_optional_v<T>) {
      return T{};
    } else {
      return Error{command::argument_error(key, operation, command::missing_key(operation, key))};
    }
  }
  auto value = command::decode<T>(*member);
  if (!value) return Error{command::argument_error(key, operation, value.error().message)};
  return value;
}

// The template's body is visible only in this source file, so other files can link only against
// the types listed here. Using a further type elsewhere needs another line; the filter list below
// is used only in this file and needs none.
template Result<std::string> read_plugin_arg(const command::Json&, std::string_view, std::string_view);
template Result<std::optional<std::string>> read_plugin_arg(const command::Json&, std::string_view, std::string_view);
template Result<std::optional<bool>> read_plugin_arg(const command::Json&, std::string_view, std::string_view);

namespace {

// An optional text that must be one of `variants`; returns its index.
Result<std::optional<size_t>> read_variant(const command::Json& args, std::string_view operation, std::string_view key,
                                           std::span<const std::string_view> variants) {
  BUKIRA_TRY_ASSIGN(auto text, read_plugin_arg<std::optional<std::string>>(args, operation, key));
  if (!text) return std::optional<size_t>{};
  size_t index = 0;
  // Built up during the search and used only when nothing matches: variants x and y give "`x`,
  // `y`" in the error. The match is exact, including letter case.
  std::string expected;
  for (auto variant : variants) {
    if (*text == variant) return std::optional<size_t>{index};
    expected += (index ? ", `" : "`") + std::string(variant) + "`";
    ++index;
  }
  return Error{command::argument_error(key, operation, "unknown variant `" + *text + "`, expected one of " + expected)};
}

bool is_word_char(unsigned char c) {
  // Letters of other scripts count as word characters too.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

}  // namespace

Result<MessageRequest> read_message_args(const command::Json& args, std::string_view operation) {
  MessageRequest request;
  BUKIRA_TRY_ASSIGN(request.message, read_plugin_arg<std::string>(args, operation, "message"));
  BUKIRA_TRY_ASSIGN(request.title, read_plugin_arg<std::optional<std::string>>(args, operation, "title"));
  BUKIRA_TRY_ASSIGN(auto kind, read_variant(args, operation, "kind", kMessageKindNames));
  BUKIRA_TRY_ASSIGN(auto buttons, read_variant(args, operation, "buttons", kMessageButtonsNames));
  // The index becomes the enum value, so the name table must keep the order of the enum;
  // reordering one alone would silently pick the wrong kind. The same holds for the buttons. A
  // missing argument leaves the request's own default.
  if (kind) request.kind = static_cast<MessageKind>(*kind);
  if (buttons) request.buttons = static_cast<MessageButtons>(*buttons);
  return request;
}

Result<FileDialogRequest> read_file_dialog_args(FileAction action, const command::Json& args,
                                                std::string_view operation) {
  FileDialogRequest request;
  request.action = action;
  BUKIRA_TRY_ASSIGN(request.title, read_plugin_arg<std::optional<std::string>>(args, operation, "title"));
  BUKIRA_TRY_ASSIGN(auto filters, read_plugin_arg<std::optional<std::vector<FileFilter>>>(args, operation, "filters"));
  if (filters) request.filters = std::move(*filters);
  // Each action reads only its own arguments: "defaultPath" is ignored when opening, and
  // "multiple" and "directory" are ignored otherwise, even if they have the wrong type.
  if (action == FileAction::open) {
    BUKIRA_TRY_ASSIGN(auto multiple, read_plugin_arg<std::optional<bool>>(args, operation, "multiple"));
    BUKIRA_TRY_ASSIGN(auto directory, read_plugin_arg<std::optional<bool>>(args, operation, "directory"));
    request.multiple = multiple.value_or(false);
    request.directory = directory.value_or(false);
  } else {
    BUKIRA_TRY_ASSIGN(request.default_path,
                      read_plugin_arg<std::optional<std::string>>(args, operation, "defaultPath"));
  }
  return request;
}

bool is_openable_target(std::string_view target) {
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (!target.starts_with(prefix)) continue;
    // The offset of the first character after the prefix. For "tel:1" it is 4 and the size 5 is
    // not above 5, so the target is refused; "tel:12" passes. The size test comes first because it
    // keeps both index reads within the text.
    const size_t at = prefix.size();
    // A word character, then at least one more character on the same line.
    return target.size() > at + 1 && is_word_char(static_cast<unsigned char>(target[at])) && target[at + 1] != '\n';
  }
  return false;
}

Result<std::string> read_shell_open_args(const command::Json& args, std::string_view operation) {
  BUKIRA_TRY_ASSIGN(auto path, read_plugin_arg<std::string>(args, operation, "path"));
  BUKIRA_TRY_ASSIGN(auto with, read_plugin_arg<std::optional<std::string>>(args, operation, "with"));
  // Any program name is refused, even an empty one, rather than ignored, so the caller learns that
  // its choice would have no effect.
  if (with) return Error{"Membuka dengan program tertentu tidak didukung: alamat hanya dibuka dengan program bawaan."};
  if (!is_openable_target(path))
    return Error{"Alamat tidak boleh dibuka: " + path + " (hanya http://, https://, mailto: dan tel:)"};
  return path;
}

Result<net::HttpRequest> read_fetch_args(const command::Json& args, std::string_view operation) {
  net::HttpRequest request;
  // The limits are set here and not read from the arguments, so the page cannot raise them.
  request.limits = net::kCloudLimits;
  BUKIRA_TRY_ASSIGN(request.url, read_plugin_arg<std::string>(args, operation, "url"));
  BUKIRA_TRY_ASSIGN(auto method, read_plugin_arg<std::optional<std::string>>(args, operation, "method"));
  BUKIRA_TRY_ASSIGN(request.body, read_plugin_arg<std::optional<std::string>>(args, operation, "body"));
  if (method) request.method = *method;
  // Checked after the optional override, so the request's default method passes through the same
  // test.
  if (!net::is_http_token(request.method))
    return Error{command::argument_error("method", operation, "not an HTTP method: " + request.method)};

  // The key is looked up before indexing because reading a missing key from a const object is
  // undefined. A missing or null "headers" means no extra headers.
  const command::Json* headers = args.is_object() && args.contains("headers") ? &args["headers"] : nullptr;
  if (headers && !headers->is_null()) {
    // Shared by both accepted shapes, so an object and a list of pairs go through the same checks.
    // A header is added only after its name and value have passed.
    auto add = [&](const command::Json& name, const command::Json& value) -> Result<void> {
      if (!name.is_string() || !value.is_string())
        return Error{command::argument_error("headers", operation, "header names and values must be strings")};
      const auto& n = name.get_ref<const std::string&>();
      const auto& v = value.get_ref<const std::string&>();
      if (!net::is_http_token(n)) return Error{command::argument_error("headers", operation, "invalid header name: " + n)};
      if (!net::is_header_value(v))
        return Error{command::argument_error("headers", operation, "invalid value for header " + n)};
      request.headers.emplace_back(n, v);
      return {};
    };
    if (headers->is_object()) {
      for (const auto& [name, value] : headers->items()) BUKIRA_TRY(add(command::Json(name), value));
    } else if (headers->is_array()) {
      // Unlike an object, a list can repeat a name, and the pairs are added in the order given.
      for (const auto& pair : *headers) {
        // The size must be checked before pair[0] and pair[1] are read, as indexing past the end
        // of a const array is undefined.
        if (!pair.is_array() || pair.size() != 2)
          return Error{command::argument_error("headers", operation, "each header must be a [name, value] pair")};
        BUKIRA_TRY(add(pair[0], pair[1]));
      }
    } else {
      return Error{command::argument_error("headers", operation, command::invalid_type(*headers, "a map"))};
    }
  }
  return request;
}

command::Json fetch_reply(const net::HttpResponse& response) {
  command::Json headers = command::Json::object();
  for (const auto& [name, value] : response.headers) {
    std::string key = name;
    // Lowercases ASCII letters only, by adding 32 ('A' 65 becomes 'a' 97), so the result does not
    // depend on the locale.
    for (auto& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // JSON strings must be valid UTF-8, while a server may send any bytes. The body is treated the
    // same way, so binary content does not come through unchanged.
    const std::string text = to_valid_utf8(value);
    if (headers.contains(key)) {
      // Names that differ only in case share one entry: "Vary: A" and "vary: B" become "vary" with
      // "A, B", in the order received.
      headers[key] = headers[key].get<std::string>() + ", " + text;
    } else {
      headers[key] = text;
    }
  }
  command::Json out = command::Json::object();
  out["status"] = response.status;
  out["headers"] = std::move(headers);
  out["body"] = to_valid_utf8(response.body);
  return out;
}

Result<std::string> read_secret_key(const command::Json& args, std::string_view operation) {
  BUKIRA_TRY_ASSIGN(auto key, read_plugin_arg<std::string>(args, operation, "key"));
  // An empty string decodes without error, so it needs its own check.
  if (key.empty()) return Error{command::argument_error("key", operation, "the key must not be empty")};
  return key;
}

Result<std::string> read_secret_value(const command::Json& args, std::string_view operation) {
  // Unlike the key, the value may be empty.
  return read_plugin_arg<std::string>(args, operation, "value");
}

}  // namespace bukira::shell
