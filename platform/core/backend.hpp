#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/core/app.hpp"
#include "platform/core/dialogs.hpp"
#include "platform/core/menu.hpp"
#include "platform/core/notifications.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shortcut.hpp"
#include "platform/core/tray_icon.hpp"
#include "platform/core/window.hpp"

namespace platform {

struct Event;

// What the framework's components add to every application. The components
// build on the core, so the core reaches them only through these, which each
// backend binds in.
struct ComponentHooks {
  // Starts the call when it names one of the framework's own commands, the
  // call moved into its task; false, with the call untouched, for any other
  // name.
  bool (*run_command)(App& app, CommandCall& call) = nullptr;
};

// The piece each platform implements.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Runtime& runtime() = 0;
  virtual ComponentHooks components() const = 0;
  // Called once when the App is built, before any other call.
  virtual Result<void> init(App& app) = 0;
  virtual Result<std::shared_ptr<WindowImpl>> create_window(App& app,
                                                            const WindowOptions& options) = 0;
  virtual void emit_to_pages(const Event& event) = 0;
  virtual void emit_to_page(const std::string& window_label, const Event& event) = 0;
  // Replaces the application's menu; `menu` has passed check_menu.
  virtual Result<void> set_app_menu(App& app, const Menu& menu) = 0;
  // The per-user application-data root ($XDG_DATA_HOME or its default).
  virtual std::optional<std::filesystem::path> user_data_root() const = 0;
  // The per-user configuration root ($XDG_CONFIG_HOME or its default).
  virtual std::optional<std::filesystem::path> user_config_root() const = 0;
  // One of the user's own directories by its kind ("home", "cache",
  // "document", "download", …); none when the desktop names none.
  virtual std::optional<std::filesystem::path> user_directory(std::string_view kind) const {
    (void)kind;
    return std::nullopt;
  }
  // The arguments this process was started with, the program first.
  virtual std::vector<std::string> launch_arguments() const { return {}; }
  // Shows the dialog and blocks the calling worker until it closes.
  virtual SaveDialogAnswer save_file_dialog(const SaveDialogOptions& options) = 0;
  // Shows the message over the window with that label (or over none) and
  // returns at once; `done` runs when it closes.
  virtual void show_message_dialog(const std::string& window_label, MessageDialog dialog,
                                   MessageDialogDone done) = 0;
  // The same for a file dialog.
  virtual void show_file_dialog(const std::string& window_label, FileDialog dialog,
                                FileDialogDone done) = 0;
  // Hands the notification to the desktop's notification service.
  virtual Result<void> send_notification(const Notification& notification) = 0;
  // Takes a notification sent before off the screen; none by that id is no
  // error.
  virtual Result<void> withdraw_notification(const std::string& id) = 0;
  // Main thread; returns before the desktop answers. The handler runs on the
  // main thread, for the process's life, once `done` has had a success.
  virtual void register_global_shortcut(App& app, const Shortcut& shortcut, ShortcutHandler handler,
                                        ShortcutRegistered done) = 0;
  // Main thread. The backend keeps the icon until the process ends and
  // calls its handlers on the main thread.
  virtual Result<void> create_tray_icon(App& app, const TrayIconOptions& options) = 0;
  virtual int run(App& app) = 0;
  virtual void exit(int code) = 0;
};

}  // namespace platform
