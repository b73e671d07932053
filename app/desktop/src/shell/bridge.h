#pragma once
// The command bridge: the page posts {cmd, args} to the script message
// handler "bukira", the arguments as JSON text, and gets the reply's JSON
// text or the error text. Both cross as one JSON text each: the page parses
// the reply itself, and a command's arguments are read where it runs. A text
// over about a megabyte crosses in parts through the handler "bukiraParts"
// (shell/text_parts.h): a reply as {reply, parts, items}, which the page
// fetches part by part (reading each as it comes when the parts are an
// array's items), arguments ahead of the call, which names them as `argsParts`.
//
// Own commands go to the dispatcher, which runs those that need the book on
// the book's thread; plug-in operations go to the plug-in router at once.
// A command that reads or writes a file gets only a path one of the window's
// file dialogs returned for that use (ChosenFiles).
// Nothing is served before the setup hook has finished: earlier calls wait in
// arrival order and are served as soon as it has.

#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

#include "command/app_state.h"
#include "command/call.h"
#include "shell/plugins/plugins.h"
#include "shell/text_parts.h"

namespace bukira::shell {

class CommandBridge {
 public:
  CommandBridge(command::AppState& state, PluginHost& host, std::string window_label);
  ~CommandBridge();
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // Registers the handler on the manager; `view` is the window's web view,
  // whose address decides whether a call comes from the application's origin.
  void attach(WebKitUserContentManager* manager, WebKitWebView* view);

  // Serves the waiting calls, then every later call as it comes.
  void start_serving();
  // Whether it serves: the setup hook has finished, and the shared state is whole.
  bool serving() const { return serving_; }

 private:
  struct Call {
    std::string name;
    std::string args;  // JSON text
    CallerInfo caller;
    command::Reply reply;
  };

  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);
  static gboolean on_part(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
  void receive_part(JSCValue* message, WebKitScriptMessageReply* reply);
  void serve(Call call);

  command::AppState& state_;
  PluginHost& host_;
  std::string window_label_;
  WebKitWebView* view_ = nullptr;
  bool serving_ = false;
  std::deque<Call> waiting_;
  // Shared with the replies still being answered, which may outlive the bridge.
  std::shared_ptr<HeldReplies> held_replies_;
  ArgumentParts argument_parts_;
};

// The JSON text of a script message's value; empty when it has none.
std::string to_json_text(JSCValue* value);

// A reply channel that answers a WebKit script message on the main thread,
// whichever thread answers the command, with the reply's JSON text as one
// string; `context` is the message's own. Given `held`, a reply over
// kPartBytes waits there and the page gets {reply, parts, items} to fetch it.
command::Reply reply_channel(WebKitScriptMessageReply* reply, JSCContext* context,
                             std::shared_ptr<HeldReplies> held = nullptr);

}  // namespace bukira::shell
