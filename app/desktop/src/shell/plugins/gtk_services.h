#pragma once
// The native side of the plug-ins over GTK 3, GIO and libsecret: message and
// file dialogs answered from their "response" signal (no nested main loop),
// with Indonesian buttons whatever the machine's language,
// the desktop's default URI handler, the Secret Service, the main window's
// state. Main thread only, apart from run_in_background and quit_application.

#include "shell/plugins/plugins.h"
#include "shell/plugins/router.h"
#include "shell/window_theme.h"

namespace bukira::shell {

class GtkServices final : public NativeServices {
 public:
  explicit GtkServices(PluginHost& host) : host_(host) {}

  void show_message(const MessageRequest& request, std::function<void(bool accepted)> done) override;
  void choose_files(const FileDialogRequest& request,
                    std::function<void(std::vector<std::string> paths)> done) override;
  ChosenFiles& chosen_files() override { return host_.chosen_files(); }
  void open_uri(const std::string& uri, std::function<void(Result<void>)> done) override;
  void lookup_secret(const std::string& key, std::function<void(Result<std::optional<std::string>>)> done) override;
  void store_secret(const std::string& key, const std::string& value, std::function<void(Result<void>)> done) override;
  void clear_secret(const std::string& key, std::function<void(Result<void>)> done) override;
  std::optional<command::Json> window_operation(std::string_view operation) override;
  void run_in_background(std::function<void()> task) override { host_.run_in_background(std::move(task)); }
  void quit_application(int exit_code) override { host_.quit_application(exit_code); }

 private:
  PluginHost& host_;
};

// "*.[cC][sS][vV]": a file-name pattern that matches the extension in any letter case.
std::string extension_pattern(std::string_view extension);

// The folder a save dialog opens in when the page proposes only a name: the
// user's documents folder, or the home folder when there is none.
std::string documents_folder();

// The message boxes and file dialogs take the window's theme: dark on a dark page.
void follow_window_theme(WindowTheme theme);

}  // namespace bukira::shell
