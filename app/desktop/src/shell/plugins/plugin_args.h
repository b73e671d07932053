#pragma once
// The arguments of the plug-in operations, read with the command layer's
// rules and error texts ("invalid args `{}` for command `{}`: {}"), so that a
// malformed call is refused before anything happens. Window-free.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "net/http.h"
#include "reply/json.h"
#include "reply/record.h"

namespace bukira::shell {

enum class MessageKind { info, warning, error };
enum class MessageButtons { ok, yes_no, ok_cancel };

// Their names in the page's arguments, in the order of the enums.
inline constexpr std::array<std::string_view, 3> kMessageKindNames{"info", "warning", "error"};
inline constexpr std::array<std::string_view, 3> kMessageButtonsNames{"Ok", "YesNo", "OkCancel"};

// The buttons as the user reads them, in the user's language whatever the
// machine's locale (GTK's stock labels would follow the locale, in English on
// most machines), in the order of the enum; a box of one button declines
// nothing.
struct ButtonLabels {
  std::string_view decline;
  std::string_view accept;
};
inline constexpr std::array<ButtonLabels, 3> kMessageButtonLabels{{{"", "Tutup"}, {"Tidak", "Ya"}, {"Batal", "OK"}}};

// "plugin:dialog|message" {message, title?, kind?, buttons?}
struct MessageRequest {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::info;
  MessageButtons buttons = MessageButtons::ok;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  static constexpr std::string_view record_name = "DialogFilter";
  static constexpr auto fields() {
    return std::tuple{command::field("name", &FileFilter::name), command::field("extensions", &FileFilter::extensions)};
  }
};

enum class FileAction { open, save };

// "plugin:dialog|open" {title?, filters?, multiple?, directory?} and
// "plugin:dialog|save" {title?, defaultPath?, filters?}
struct FileDialogRequest {
  FileAction action = FileAction::open;
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;
};

Result<MessageRequest> read_message_args(const command::Json& args, std::string_view operation);
Result<FileDialogRequest> read_file_dialog_args(FileAction action, const command::Json& args,
                                                std::string_view operation);

// "plugin:shell|open" {path, with?}: the target when it is one the desktop's
// default handler may open ("http://", "https://", "mailto:" or "tel:"
// followed by a word character); naming a program is refused.
Result<std::string> read_shell_open_args(const command::Json& args, std::string_view operation);
bool is_openable_target(std::string_view target);

// "plugin:http|fetch" {url, method?, headers?, body?}; headers as an object or
// as a list of [name, value] pairs. The request carries the limits of a
// whole-book pull (net::kCloudLimits): the scope admits every path of the
// cloud service, the pull among them.
Result<net::HttpRequest> read_fetch_args(const command::Json& args, std::string_view operation);
// {status, headers: {name: value}, body}: names in lower case, repeated ones
// joined with ", "; the body as text (invalid UTF-8 replaced).
command::Json fetch_reply(const net::HttpResponse& response);

// "plugin:secrets|get"/"delete" {key} and "plugin:secrets|set" {key, value}.
Result<std::string> read_secret_key(const command::Json& args, std::string_view operation);
Result<std::string> read_secret_value(const command::Json& args, std::string_view operation);

// One argument by the command layer's rules: the decoded value or the argument error.
template <class T>
Result<T> read_plugin_arg(const command::Json& args, std::string_view operation, std::string_view key);

}  // namespace bukira::shell
