/*
 * Declares the desktop backend. The core drives it through Backend, and windows reach it directly
 * for the GtkApplication, web context, command route and window state. Most members are touched
 * only on the main thread; exit_code_ is shared with other threads, behind exit_mutex_.
 */
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/components/framework_commands.hpp"
#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"
#include "platform/gtk/data_dir.hpp"
#include "platform/gtk/desktop_application.hpp"
#include "platform/gtk/desktop_shortcuts.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/notifications.hpp"
#include "platform/gtk/page_channel.hpp"
#include "platform/gtk/save_dialog.hpp"
#include "platform/gtk/window_state.hpp"
#include "platform/gtk/worker_runtime.hpp"

namespace platform::gtk {

class DesktopTray;
class DesktopWindow;

// The backend on GTK 3 and WebKitGTK. Created on the thread that will run
// the main loop.
class DesktopBackend : public Backend {
 public:
  // Command calls from pages go to `route`; App::invoke by default.
  explicit DesktopBackend(CommandRoute route = {});
  ~DesktopBackend() override;

  // From init() on.
  Runtime& runtime() override { return *runtime_; }
  ComponentHooks components() const override { return component_hooks(); }
  Result<void> init(App& app) override;
  Result<std::shared_ptr<WindowImpl>> create_window(App& app,
                                                    const WindowOptions& options) override;
  void emit_to_pages(const Event& event) override;
  void emit_to_page(const std::string& window_label, const Event& event) override;
  Result<void> set_app_menu(App& app, const Menu& menu) override;
  // The roots are read from the environment once, at construction, and do not follow later
  // changes.
  std::optional<std::filesystem::path> user_data_root() const override { return data_root_; }
  std::optional<std::filesystem::path> user_config_root() const override { return config_root_; }
  // Unlike the roots, this asks GLib on every call.
  std::optional<std::filesystem::path> user_directory(std::string_view kind) const override {
    return user_directory_from_environment(kind);
  }
  // Each call returns a copy of the arguments read once per process.
  std::vector<std::string> launch_arguments() const override { return process_arguments(); }
  // Passed straight to run_save_dialog, with no main-thread hop here.
  SaveDialogAnswer save_file_dialog(const SaveDialogOptions& options) override {
    return run_save_dialog(options);
  }
  void show_message_dialog(const std::string& window_label, MessageDialog dialog,
                           MessageDialogDone done) override;
  void show_file_dialog(const std::string& window_label, FileDialog dialog,
                        FileDialogDone done) override;
  Result<void> send_notification(const Notification& notification) override;
  Result<void> withdraw_notification(const std::string& id) override;
  void register_global_shortcut(App& app, const Shortcut& shortcut, ShortcutHandler handler,
                                ShortcutRegistered done) override;
  Result<void> create_tray_icon(App& app, const TrayIconOptions& options) override;
  int run(App& app) override;
  void exit(int code) override;

  // For the windows, on the main thread.
  GtkApplication* application() const { return application_ ? application_->get() : nullptr; }
  // Null until the first instance's startup; create_window and set_app_menu refuse to work while
  // it is null.
  WebKitWebContext* web_context() const { return web_context_.get(); }
  const CommandRoute& command_route() const { return route_; }
  // Null unless the app has the WindowState component.
  WindowStateKeeper* window_state() const { return window_state_.get(); }
  // Removes that window and any entries that have already expired.
  void window_destroyed(const DesktopWindow& window);
  // Null when no live window carries the label; the first match wins.
  std::shared_ptr<DesktopWindow> find_window(const std::string& label) const;
  // 1, 2, …: numbers the windows that pages ask for.
  unsigned next_window_number() { return ++opened_windows_; }

 private:
  // The window a dialog of that window's call goes over, if any.
  GtkWindow* dialog_parent(const std::string& window_label) const;
  void start_up();
  void activate();
  void second_instance(std::vector<std::string> args, std::string cwd);

  // Made in init(); runtime() dereferences it, so it must not be called earlier.
  std::unique_ptr<WorkerRuntime> runtime_;
  CommandRoute route_;
  std::optional<std::filesystem::path> data_root_;
  std::optional<std::filesystem::path> config_root_;
  // Set by init() and used by the application hooks, so the App must outlive the loop.
  App* app_ = nullptr;
  // Found in init() and applied to the web context at startup.
  std::filesystem::path extension_dir_;
  std::unique_ptr<DesktopApplication> application_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<WindowStateKeeper> window_state_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::vector<std::weak_ptr<DesktopWindow>> windows_;  // main thread
  DesktopShortcuts shortcuts_;                         // main thread
  // At most one; create_tray_icon fails while it is set.
  std::unique_ptr<DesktopTray> tray_;                  // main thread
  unsigned opened_windows_ = 0;                        // main thread
  // The actions that the application menu's accelerators are set on.
  std::vector<std::string> accel_actions_;  // main thread
  // True from the first activation on. Only then does exit() quit the loop, and only then is
  // window state saved.
  bool set_up_ = false;
  std::mutex exit_mutex_;
  // Set by exit() from any thread; when present, it replaces the loop's status as run()'s result.
  std::optional<int> exit_code_;
};

}  // namespace platform::gtk
