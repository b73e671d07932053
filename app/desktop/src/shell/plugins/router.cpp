/*
 * Turns a plug-in call of the page into a reply. The secret operations are admitted by the
 * caller's origin and frame, the others by the permission table; the part of the name before the
 * bar then picks the handler. Handlers that take arguments read them first and reject on an error,
 * so a malformed call starts nothing native. Dialogs, the URI handler and the secret store answer
 * through callbacks, network work runs in background tasks, and both hold their own copy of the
 * reply because handle may have returned by then.
 */
#include "shell/plugins/router.h"

#include "lib/setup.h"
#include "shell/plugins/url_scope.h"

namespace bukira::shell {

namespace {

using command::Json;
using command::Reply;

// "dialog" of "plugin:dialog|message".
std::string_view plugin_of(std::string_view name) {
  // The name must begin with "plugin:", since removing more characters than it has is undefined.
  // Without a bar the whole rest counts as the plug-in.
  name.remove_prefix(std::string_view("plugin:").size());
  return name.substr(0, name.find('|'));
}

std::string_view operation_of(std::string_view name) {
  auto bar = name.find('|');
  return bar == std::string_view::npos ? std::string_view{} : name.substr(bar + 1);
}

void resolve_json(const Reply& reply, const Json& value) {
  reply.resolve(command::to_json_text(value));
}

void handle_dialog(const std::shared_ptr<NativeServices>& native, const std::string& name, std::string_view operation,
                   const Json& args, const Reply& reply) {
  if (operation == "message") {
    auto request = read_message_args(args, name);
    if (!request) return reply.reject(request.error().message);
    native->show_message(*request, [reply](bool accepted) { resolve_json(reply, accepted); });
    return;
  }
  auto request = read_file_dialog_args(operation == "save" ? FileAction::save : FileAction::open, args, name);
  if (!request) return reply.reject(request.error().message);
  // The shape of the reply follows the request, not the number of paths: with multiple set, one
  // chosen file still comes back as a list of one. A save dialog gives a plain string whatever
  // multiple says, and a cancelled dialog gives null.
  const bool many = request->action == FileAction::open && request->multiple;
  choose_files_for_use(native, *request, [reply, many](std::vector<std::string> paths) {
    if (paths.empty()) return resolve_json(reply, nullptr);
    if (!many) return resolve_json(reply, paths.front());
    Json list = Json::array();
    for (auto& path : paths) list.push_back(std::move(path));
    resolve_json(reply, list);
  });
}

void handle_shell_open(const std::shared_ptr<NativeServices>& native, const std::string& name, const Json& args,
                       const Reply& reply) {
  auto target = read_shell_open_args(args, name);
  if (!target) return reply.reject(target.error().message);
  native->open_uri(*target, [reply](Result<void> opened) {
    if (!opened) return reply.reject(opened.error().message);
    resolve_json(reply, nullptr);
  });
}

void handle_fetch(const std::shared_ptr<NativeServices>& native, const AclDecision& decision, const std::string& name,
                  const Json& args, const Reply& reply) {
  auto request = read_fetch_args(args, name);
  if (!request) return reply.reject(request.error().message);
  // The scope is checked before the task starts, so a refused address causes no traffic and the
  // decision need not outlive this call.
  if (!url_in_scope(decision.scopes, request->url)) return reply.reject(url_not_allowed(request->url));
  // Redirects are not followed: every address the request reaches must have passed the scope.
  request->redirects = net::Redirects::refuse;
  // The request is moved into the task, which may run after args is gone. A failed transfer
  // rejects; an answer with status 404 resolves and carries that status to the page.
  native->run_in_background([request = std::move(*request), reply] {
    auto response = net::http_send(request);
    if (!response) return reply.reject(response.error().message);
    resolve_json(reply, fetch_reply(*response));
  });
}

void handle_updater(const std::shared_ptr<NativeServices>& native, const UpdaterSettings& settings,
                    std::string_view operation, const std::string& name, const Reply& reply) {
  if (operation == "check") {
    native->run_in_background([settings, reply] {
      auto update = check_for_update(settings);
      if (!update) return reply.reject(update.error().message);
      // The Result says whether the feed could be read, the optional inside it whether it offers a
      // newer version. Having none is a normal answer, null.
      resolve_json(reply, *update ? update_to_json(**update) : Json(nullptr));
    });
    return;
  }
  if (operation != "download_and_install") return reply.reject(unsupported_operation(name));
  // The task holds native and a copy of the settings because it runs past this call. Once package
  // exists, each early return below destroys it, and its destructor removes the unfinished file.
  native->run_in_background([native, settings, reply] {
    // The feed is asked again: what gets installed is what it offers now, verified.
    auto update = check_for_update(settings);
    if (!update) return reply.reject(update.error().message);
    if (!*update) return reply.reject("Tidak ada versi baru untuk dipasang.");
    std::filesystem::path target = settings.install_target;
    if (target.empty()) {
      auto running = running_executable();
      if (!running) return reply.reject(running.error().message);
      target = *running;
    }
    // The package goes straight to a file beside the executable it replaces.
    auto package = PackageFile::beside(target);
    if (!package) return reply.reject(package.error().message);
    // install does not look at the signature, so it may run only after this step has succeeded.
    if (auto verified = download_verified_package(**update, settings, *package); !verified)
      return reply.reject(verified.error().message);
    if (auto installed = package->install(); !installed) return reply.reject(installed.error().message);
    // The reply goes out before the application is told to quit; in the other order the page might
    // never get it.
    resolve_json(reply, nullptr);
    native->quit_application(0);
  });
}

void handle_secrets(const std::shared_ptr<NativeServices>& native, std::string_view operation, const std::string& name,
                    const Json& args, const Reply& reply) {
  auto key = read_secret_key(args, name);
  if (!key) return reply.reject(key.error().message);
  if (operation == "get") {
    native->lookup_secret(*key, [reply](Result<std::optional<std::string>> value) {
      if (!value) return reply.reject(value.error().message);
      resolve_json(reply, *value ? Json(**value) : Json(nullptr));
    });
  } else if (operation == "set") {
    auto value = read_secret_value(args, name);
    if (!value) return reply.reject(value.error().message);
    native->store_secret(*key, *value, [reply](Result<void> stored) {
      if (!stored) return reply.reject(stored.error().message);
      resolve_json(reply, nullptr);
    });
  } else {
    // Only delete reaches this branch, because handle lets in just the three names of
    // is_secret_operation. A name added there would clear the secret unless it gets its own branch
    // here.
    native->clear_secret(*key, [reply](Result<void> cleared) {
      if (!cleared) return reply.reject(cleared.error().message);
      resolve_json(reply, nullptr);
    });
  }
}

bool is_secret_operation(std::string_view name) {
  return name == "plugin:secrets|get" || name == "plugin:secrets|set" || name == "plugin:secrets|delete";
}

}  // namespace

void choose_files_for_use(const std::shared_ptr<NativeServices>& native, const FileDialogRequest& request,
                          std::function<void(std::vector<std::string>)> done) {
  const auto use = request.action == FileAction::save ? command::FileUse::write : command::FileUse::read;
  // The callback holds chosen by reference and does not keep native alive, so the collection has
  // to outlive the open dialog.
  ChosenFiles& chosen = native->chosen_files();
  native->choose_files(request, [&chosen, use, done = std::move(done)](std::vector<std::string> paths) {
    // Paths are recorded before done runs, so that they are already known when the caller starts
    // to use them. A cancelled dialog gives an empty list and records nothing.
    for (const auto& path : paths) chosen.remember(path, use);
    done(std::move(paths));
  });
}

bool is_plugin_operation(std::string_view name) {
  return name.starts_with("plugin:");
}

std::string unsupported_operation(std::string_view operation) {
  return "Operasi " + std::string(operation) + " tidak didukung di platform ini";
}

// settings_ is declared before permissions_ and so is filled first; the table is built from the
// member because the parameter has been moved from by then.
PluginRouter::PluginRouter(PluginSettings settings)
    : settings_(std::move(settings)), permissions_(main_window_permissions(settings_.cloud_url)) {}

void PluginRouter::handle(const std::shared_ptr<NativeServices>& native, const CallerInfo& caller,
                          const std::string& name, const Json& args, const Reply& reply) const {
  // The secret store is the shell's own addition: no table grants it, and
  // only the application's own page may use it.
  if (is_secret_operation(name)) {
    if (!caller.local_origin || !caller.main_frame) return reply.reject(not_allowed_by_acl(name));
    return handle_secrets(native, operation_of(name), name, args, reply);
  }

  const AclDecision decision = decide(permissions_, caller, name);
  if (!decision.admitted) return reply.reject(not_allowed_by_acl(name));

  const std::string_view plugin = plugin_of(name);
  const std::string_view operation = operation_of(name);
  if (plugin == "dialog") return handle_dialog(native, name, operation, args, reply);
  if (plugin == "shell") return handle_shell_open(native, name, args, reply);
  if (plugin == "http") {
    if (operation == "fetch") return handle_fetch(native, decision, name, args, reply);
    // One request is one call of "fetch": there is never a request or a body left to send, read or cancel.
    return reply.reject(unsupported_operation(name));
  }
  if (plugin == "updater") return handle_updater(native, settings_.updater, operation, name, reply);
  if (plugin == "app") {
    if (operation == "version") return resolve_json(reply, BUKIRA_VERSION);
    if (operation == "name") return resolve_json(reply, "Bukira");
    if (operation == "identifier") return resolve_json(reply, app::kAppIdentifier);
    return reply.reject(unsupported_operation(name));
  }
  if (plugin == "window") {
    // The native side gets the full name, not the operation. An empty optional falls through to
    // the unsupported answer, whereas a JSON null would count as a value.
    if (auto value = native->window_operation(name)) return resolve_json(reply, *value);
  }
  reply.reject(unsupported_operation(name));
}

}  // namespace bukira::shell
