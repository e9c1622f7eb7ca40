#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/components/global_shortcut.hpp"
#include "platform/components/tray.hpp"
#include "platform/core/command_call.hpp"
#include "platform/core/context.hpp"
#include "platform/core/dialogs.hpp"
#include "platform/core/events.hpp"
#include "platform/core/menu.hpp"
#include "platform/core/notifications.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/state.hpp"
#include "platform/core/window.hpp"

namespace platform {

class App;
class Backend;
using AppHandle = std::shared_ptr<App>;

using SetupHook = std::function<Result<void>(App&)>;
using CommandHandler = std::function<bool(AppHandle, CommandCall)>;
using MenuHandler = std::function<void(AppHandle, const std::string& id)>;
using SecondInstanceHandler =
    std::function<void(AppHandle, std::vector<std::string> args, std::string cwd)>;

// Platform components, registered on the builder in the order given.
namespace component {
struct SingleInstance {
  SecondInstanceHandler on_second_instance;
};
struct ScopedFileAccess {};
struct Dialogs {};
struct Notifications {};
struct DeepLinks {};
struct UrlOpener {};
struct WindowState {
  // Which properties are saved and restored. Visibility never is.
  bool size = true;
  bool position = true;
  bool maximized = true;
  bool decorations = true;
  bool fullscreen = true;
};
struct GlobalShortcuts {};
struct Autostart {
  std::vector<std::string> args;
};
}  // namespace component

using Component =
    std::variant<component::SingleInstance, component::ScopedFileAccess, component::Dialogs,
                 component::Notifications, component::DeepLinks, component::UrlOpener,
                 component::WindowState, component::GlobalShortcuts, component::Autostart>;

// What the builder hands the backend.
struct AppConfig {
  std::vector<Component> components;
  CommandHandler command_handler;
  MenuHandler menu_handler;
  SetupHook setup;
  // Once the last window is gone, nothing can bring one back: exit with 0.
  bool exit_when_last_window_closes = true;
};

// The application: managed state, windows by label, events, the runtime.
// Every method is safe from any thread.
class App : public std::enable_shared_from_this<App> {
 public:
  App(std::shared_ptr<Backend> backend, AppContext context, AppConfig config, StateMap&& state);
  ~App();

  AppHandle handle() { return shared_from_this(); }

  template <class T>
  bool manage(T value) {
    return state_.manage<T>(std::move(value));
  }
  template <class T>
  T* try_state() const {
    return state_.try_get<T>();
  }

  Result<Window> build_window(WindowOptions options);
  std::optional<Window> get_window(std::string_view label) const;
  // Every window, by label.
  std::vector<Window> windows() const;

  // To every native listener (on this thread), then into every page.
  Result<void> emit(std::string_view event, const Json& payload);
  // To every native listener, then into the pages of one window only.
  Result<void> emit_to(std::string_view window_label, std::string_view event, const Json& payload);
  Result<ListenerId> listen(std::string_view event, Listener listener);
  void unlisten(ListenerId id);

  // The per-user data directory joined with the identifier.
  Result<std::filesystem::path> app_data_dir() const;

  // The dialogs component's save dialog; waits until the user has chosen.
  // From a worker only: the main thread runs the dialog.
  SaveDialogAnswer save_file_dialog(const SaveDialogOptions& options) const;

  Runtime& runtime() const;
  const AppContext& context() const { return context_; }
  const AppConfig& config() const { return config_; }

  // The registered component of kind C, or none.
  template <class C>
  const C* component() const {
    for (const auto& c : config_.components)
      if (const auto* found = std::get_if<C>(&c)) return found;
    return nullptr;
  }

  // Sets `menu` as the application's menu, replacing the one before. Where
  // the desktop has no menu bar of its own, windows built with `menu_bar`
  // show it.
  Result<void> set_menu(Menu menu);

  // Ends the event loop; the process exits with `code`.
  void exit(int code);

  // Runs the event loop: the setup hook first, then until exit. Returns the
  // exit code.
  int run();

  // A page called a command: checked, then handed to the command handler.
  void invoke(CommandCall call);

  // Backend-facing: a later launch handed its command line (the program
  // first) and working directory over. On a worker, its links reach the
  // deep-link component as opened URLs, then the single-instance callback
  // hears of the launch.
  void second_launch(std::vector<std::string> args, std::string cwd);

  // Backend-facing, on the main thread: an own item of the application's
  // menu or of a popup was chosen.
  void menu_event(const std::string& id);

  // Backend-facing: a window has been destroyed; the last one ends the app
  // unless the builder said otherwise.
  void forget_window(const std::string& label);

  Backend& backend() const { return *backend_; }

 private:
  std::shared_ptr<Backend> backend_;
  AppContext context_;
  AppConfig config_;
  StateMap state_;
  EventBus events_;
  mutable std::mutex windows_mutex_;
  std::map<std::string, Window, std::less<>> windows_;
  std::set<std::string, std::less<>> building_;  // labels of builds under way
};

class Builder {
 public:
  explicit Builder(std::shared_ptr<Backend> backend);

  // The real desktop backend.
  static Builder default_builder();

  Builder& component(Component c);
  template <class T>
  Builder& manage(T value) {
    state_.manage<T>(std::move(value));
    return *this;
  }
  Builder& invoke_handler(CommandHandler handler);
  Builder& on_menu_event(MenuHandler handler);
  Builder& setup(SetupHook hook);
  // For hosts that build and drop windows as they go.
  Builder& keep_running_without_windows();

  Result<AppHandle> build(AppContext context);

 private:
  std::shared_ptr<Backend> backend_;
  AppConfig config_;
  StateMap state_;
};

// The piece each platform implements.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Runtime& runtime() = 0;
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
  // Main thread. The handler runs on the main thread, for the process's life.
  virtual Result<void> register_global_shortcut(App& app, const Shortcut& shortcut,
                                                ShortcutHandler handler) = 0;
  // Main thread. The backend keeps the icon until the process ends and
  // calls its handlers on the main thread.
  virtual Result<void> create_tray_icon(App& app, const TrayIconOptions& options) = 0;
  virtual int run(App& app) = 0;
  virtual void exit(int code) = 0;
};

// Defined by the real backend's library.
std::shared_ptr<Backend> make_desktop_backend();

}  // namespace platform
