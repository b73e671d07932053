#include "shell/bridge.h"

#include <memory>
#include <optional>

#include "command/dispatch.h"
#include "core/utf8.h"
#include "reply/describe.h"
#include "shell/main_thread.h"
#include "shell/origin.h"
#include "shell/text_parts.h"

namespace bukira::shell {

namespace {

using SharedText = std::shared_ptr<const std::string>;

// The page's string of `view`, which lies within `text`: read with its length
// from where it lies (no search for its end, no copy of its own on the
// window's thread). The bytes go to WebKit with a share of the text that
// holds them, so they live as long as the string needs them, whether WebKit
// copies them at once or keeps them.
JSCValue* string_value(JSCContext* context, SharedText text, std::string_view view) {
  GBytes* bytes = g_bytes_new_with_free_func(view.data(), view.size(),
                                             +[](gpointer share) { delete static_cast<SharedText*>(share); },
                                             new SharedText(std::move(text)));
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

// Sets the member `name` of `object` to `value`, which it takes.
void set_member(JSCValue* object, const char* name, JSCValue* value) {
  jsc_value_object_set_property(object, name, value);
  g_object_unref(value);
}

// Owns a reference to WebKit's reply object and to the script context the
// message came in, and gives both back on the main thread, whichever thread
// drops the last copy.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    run_on_main_thread([reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread only. The page parses the text itself: building the value
  // here and copying it into the page would cost the window's thread seconds
  // for a whole book.
  void resolve(std::string json_text) {
    auto text = std::make_shared<const std::string>(std::move(json_text));
    const std::string_view view = *text;
    JSCValue* value = string_value(context_, std::move(text), view);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }
  // Main thread only. A reply too large to cross at once waits in `held`; the
  // page gets its number and count of parts, and whether they are an array's
  // items, and fetches them.
  void resolve_in_parts(HeldReplies& held, std::string json_text, std::vector<TextPart> parts, bool items) {
    const auto reply = held.hold(std::move(json_text), std::move(parts));
    JSCValue* value = jsc_value_new_object(context_, nullptr, nullptr);
    set_member(value, "reply", jsc_value_new_number(context_, static_cast<double>(reply.id)));
    set_member(value, "parts", jsc_value_new_number(context_, static_cast<double>(reply.parts)));
    if (items) set_member(value, "items", jsc_value_new_boolean(context_, TRUE));
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }
  void reject(const std::string& error_text) {
    webkit_script_message_reply_return_error_message(reply_, error_text.c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// A text a message member held, as UTF-8 bytes owned here.
struct TextBytes {
  GBytes* bytes = nullptr;
  TextBytes() = default;
  TextBytes(const TextBytes&) = delete;
  TextBytes& operator=(const TextBytes&) = delete;
  ~TextBytes() {
    if (bytes) g_bytes_unref(bytes);
  }
  std::string_view view() const {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    return data ? std::string_view(data, size) : std::string_view();
  }
};

enum class Member { kText, kAbsent, kOther };

// What a message's member is: a text (its bytes then in `text`), absent, or
// anything else (the message too when it is no object).
Member read_text_member(JSCValue* message, const char* name, TextBytes& text) {
  if (!jsc_value_is_object(message)) return Member::kOther;
  JSCValue* member = jsc_value_object_get_property(message, name);
  Member kind = Member::kOther;
  if (jsc_value_is_string(member)) {
    text.bytes = jsc_value_to_string_as_bytes(member);
    kind = Member::kText;
  } else if (jsc_value_is_undefined(member)) {
    kind = Member::kAbsent;
  }
  g_object_unref(member);
  return kind;
}

// The text of a message's member: `absent` when the message has no such
// member, nullopt when the message is no object or the member no text.
std::optional<std::string> text_member(JSCValue* message, const char* name,
                                       std::optional<std::string> absent = std::nullopt) {
  TextBytes text;
  switch (read_text_member(message, name, text)) {
    case Member::kText:
      return std::string(text.view());
    case Member::kAbsent:
      return absent;
    case Member::kOther:
      break;
  }
  return std::nullopt;
}

// The whole number a message's member holds, nullopt for anything else.
std::optional<std::uint64_t> number_member(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* member = jsc_value_object_get_property(message, name);
  std::optional<std::uint64_t> number;
  if (jsc_value_is_number(member)) {
    const double value = jsc_value_to_double(member);
    if (value >= 0 && value <= 9007199254740991.0 && value == static_cast<double>(static_cast<std::uint64_t>(value)))
      number = static_cast<std::uint64_t>(value);
  }
  g_object_unref(member);
  return number;
}

}  // namespace

std::string to_json_text(JSCValue* value) {
  char* text = jsc_value_to_json(value, 0);
  if (!text) return {};
  std::string out(text);
  g_free(text);
  return out;
}

command::Reply reply_channel(WebKitScriptMessageReply* reply, JSCContext* context, std::shared_ptr<HeldReplies> held) {
  auto pending = std::make_shared<PendingReply>(reply, context);
  return command::Reply(
      command::Reply::ResolveItems([pending, held](std::string json_text, std::vector<std::size_t> item_ends) {
        // Checked on the answering thread, off the window's for a book's call:
        // the page would read text that is not UTF-8 as no text at all.
        if (!is_valid_utf8(json_text)) {
          run_on_main_thread([pending] { pending->reject("the reply is not valid JSON"); });
          return;
        }
        if (held && json_text.size() > kPartBytes) {
          const bool as_items = !item_ends.empty();
          auto parts = as_items ? item_parts(item_ends) : character_parts(json_text);
          run_on_main_thread([pending, held, text = std::move(json_text), parts = std::move(parts), as_items]() mutable {
            pending->resolve_in_parts(*held, std::move(text), std::move(parts), as_items);
          });
          return;
        }
        run_on_main_thread([pending, text = std::move(json_text)]() mutable { pending->resolve(std::move(text)); });
      }),
      [pending](std::string error_text) {
        run_on_main_thread([pending, text = std::move(error_text)] { pending->reject(text); });
      });
}

CommandBridge::CommandBridge(command::AppState& state, PluginHost& host, std::string window_label)
    : state_(state),
      host_(host),
      window_label_(std::move(window_label)),
      held_replies_(std::make_shared<HeldReplies>()) {}

CommandBridge::~CommandBridge() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void CommandBridge::attach(WebKitUserContentManager* manager, WebKitWebView* view) {
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bukira", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::bukira", G_CALLBACK(&CommandBridge::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bukiraParts", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::bukiraParts", G_CALLBACK(&CommandBridge::on_part),
                   this);
  // A new page will never ask for the parts the one before left.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     static_cast<CommandBridge*>(self)->held_replies_->clear();
                     static_cast<CommandBridge*>(self)->argument_parts_.clear();
                   }),
                   this);
}

gboolean CommandBridge::on_part(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self) {
  static_cast<CommandBridge*>(self)->receive_part(message, reply);
  return TRUE;
}

// {reply, part}: answers with that part of a held reply. {args, part, text}:
// appends the text, part number `part` of the arguments `args` (0 begins new
// ones with part 0, `length` telling the whole text's length when the page
// knows it), and answers with their number, for the call that names them as
// `argsParts`.
void CommandBridge::receive_part(JSCValue* message, WebKitScriptMessageReply* reply) {
  if (auto id = number_member(message, "reply")) {
    auto index = number_member(message, "part");
    auto part = index ? held_replies_->take_part(*id, *index) : std::nullopt;
    if (!part) {
      webkit_script_message_reply_return_error_message(reply, std::string(kUnknownReplyPart).c_str());
      return;
    }
    JSCValue* value = string_value(jsc_value_get_context(message), part->text, part->view());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return;
  }
  auto id = number_member(message, "args");
  auto index = number_member(message, "part");
  // A part is appended from the bytes the page's string gave: no copy of its own.
  TextBytes text;
  if (!id || !index || read_text_member(message, "text", text) != Member::kText) {
    webkit_script_message_reply_return_error_message(
        reply, "invalid part message: expected {reply, part} or {args, part, text}");
    return;
  }
  const auto length = number_member(message, "length");
  auto joined = argument_parts_.add(*id, static_cast<std::size_t>(*index), text.view(),
                                    length ? static_cast<std::size_t>(*length) : 0);
  if (!joined) {
    webkit_script_message_reply_return_error_message(reply, joined.error().message.c_str());
    return;
  }
  JSCValue* value = jsc_value_new_number(jsc_value_get_context(message), static_cast<double>(*joined));
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean CommandBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  static_cast<CommandBridge*>(self)->receive(message, reply);
  return TRUE;
}

void CommandBridge::receive(JSCValue* message, WebKitScriptMessageReply* webkit_reply) {
  command::Reply reply = reply_channel(webkit_reply, jsc_value_get_context(message), held_replies_);
  auto name = text_member(message, "cmd");
  if (!name) {
    reply.reject("invalid command message: expected an object with a text `cmd`");
    return;
  }
  std::optional<std::string> args;
  if (auto parts = number_member(message, "argsParts")) {
    args = argument_parts_.take(*parts);
    if (!args) {
      reply.reject(std::string(kUnknownArgumentParts));
      return;
    }
  } else {
    args = text_member(message, "args", "{}");
  }
  if (!args) {
    reply.reject(std::string(command::kArgumentsNotJson));
    return;
  }
  Call call{std::move(*name), std::move(*args), CallerInfo{}, std::move(reply)};
  // The navigation policy lets no document of another origin into any frame
  // of the window, so a message comes from the application's own document
  // exactly when the window shows its own origin.
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  call.caller.local_origin = uri && is_app_url(uri);
  call.caller.main_frame = true;
  call.caller.window_label = window_label_;
  if (!serving_) {
    waiting_.push_back(std::move(call));
    return;
  }
  serve(std::move(call));
}

void CommandBridge::start_serving() {
  serving_ = true;
  while (!waiting_.empty()) {
    Call call = std::move(waiting_.front());
    waiting_.pop_front();
    serve(std::move(call));
  }
}

void CommandBridge::serve(Call call) {
  if (is_plugin_operation(call.name)) {
    auto args = command::read_arguments_text(call.args);
    if (!args) {
      call.reply.reject(std::move(args).error().message);
      return;
    }
    handle_plugin_call(host_, call.caller, call.name, *args, call.reply);
    return;
  }
  if (!call.caller.local_origin) {
    call.reply.reject("Command " + call.name + " not allowed by ACL");
    return;
  }
  // The page names files by path, but only the user chooses them: a command
  // reads or writes a file only after a dialog of the window returned it for
  // that use. Nothing of the command runs otherwise.
  command::Admission admit = [&files = host_.chosen_files()](const command::CommandCall& decoded) {
    std::optional<std::string> refusal;
    if (auto file = command::file_argument(decoded); file && !files.admits(file->path, file->use))
      refusal = std::string(kFileAccessRefused);
    return refusal;
  };
  if (!command::dispatch_command(state_, command::CallText{call.name, std::move(call.args)}, call.reply,
                                 std::move(admit))) {
    call.reply.reject(command::command_not_found(call.name));
  }
}

}  // namespace bukira::shell
