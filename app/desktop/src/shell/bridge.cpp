#include "shell/bridge.h"

#include <memory>

#include "command/describe.h"
#include "command/dispatch.h"
#include "shell/main_thread.h"
#include "shell/origin.h"

namespace bukira::shell {

namespace {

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

  // Main thread only.
  void resolve(const std::string& json_text) {
    JSCValue* value = jsc_value_new_from_json(context_, json_text.c_str());
    if (value && !jsc_context_get_exception(context_)) {
      webkit_script_message_reply_return_value(reply_, value);
    } else {
      jsc_context_clear_exception(context_);
      webkit_script_message_reply_return_error_message(reply_, "the reply is not valid JSON");
    }
    if (value) g_object_unref(value);
  }
  void reject(const std::string& error_text) {
    webkit_script_message_reply_return_error_message(reply_, error_text.c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

}  // namespace

std::string to_json_text(JSCValue* value) {
  char* text = jsc_value_to_json(value, 0);
  if (!text) return {};
  std::string out(text);
  g_free(text);
  return out;
}

command::Reply reply_channel(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto pending = std::make_shared<PendingReply>(reply, context);
  return command::Reply(
      [pending](std::string json_text) {
        run_on_main_thread([pending, text = std::move(json_text)] { pending->resolve(text); });
      },
      [pending](std::string error_text) {
        run_on_main_thread([pending, text = std::move(error_text)] { pending->reject(text); });
      });
}

CommandBridge::CommandBridge(command::AppState& state, PluginHost& host, std::string window_label)
    : state_(state), host_(host), window_label_(std::move(window_label)) {}

CommandBridge::~CommandBridge() {
  if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void CommandBridge::attach(WebKitUserContentManager* manager, WebKitWebView* view) {
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bukira", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::bukira", G_CALLBACK(&CommandBridge::on_message), this);
}

gboolean CommandBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  static_cast<CommandBridge*>(self)->receive(message, reply);
  return TRUE;
}

void CommandBridge::receive(JSCValue* message, WebKitScriptMessageReply* webkit_reply) {
  command::Reply reply = reply_channel(webkit_reply, jsc_value_get_context(message));
  command::Json body;
  try {
    // The message object itself is one level above the arguments.
    body = command::parse_json(to_json_text(message), command::kMaxArgumentDepth + 1);
  } catch (const command::JsonTooDeep&) {
    reply.reject(command::JsonTooDeep(command::kMaxArgumentDepth).what());
    return;
  } catch (const std::exception&) {
    body = nullptr;
  }
  if (!body.is_object() || !body.contains("cmd") || !body["cmd"].is_string()) {
    reply.reject("invalid command message: expected an object with a text `cmd`");
    return;
  }
  // The arguments move into the call; nothing copies them.
  command::Json args = body.contains("args") ? std::move(body["args"]) : command::Json::object();
  Call call{body["cmd"].get<std::string>(), std::move(args), CallerInfo{}, std::move(reply)};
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
    handle_plugin_call(host_, call.caller, call.name, call.args, call.reply);
    return;
  }
  if (!call.caller.local_origin) {
    call.reply.reject("Command " + call.name + " not allowed by ACL");
    return;
  }
  command::CommandCall command_call{call.name, std::move(call.args)};
  // The page names files by path, but only the user chooses them: a command
  // reads or writes a file only after a dialog of the window returned it for
  // that use. Nothing of the command runs otherwise.
  if (auto file = command::file_argument(command_call); file && !host_.chosen_files().admits(file->path, file->use)) {
    call.reply.reject(std::string(kFileAccessRefused));
    return;
  }
  if (!command::dispatch_command(state_, std::move(command_call), call.reply)) {
    call.reply.reject(command::command_not_found(call.name));
  }
}

}  // namespace bukira::shell
