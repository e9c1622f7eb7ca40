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
#include <vector>

#include "platform/base/json_fwd.hpp"
#include "platform/base/result.hpp"
#include "platform/core/app_config.hpp"
#include "platform/core/dialogs.hpp"
#include "platform/core/event_listener.hpp"
#include "platform/core/menu.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/state.hpp"
#include "platform/core/window.hpp"

namespace platform {

// Declared here and defined in headers of their own, so that a file that
// only works with windows reads neither JSON nor the access lists.
struct AppContext;
struct CommandCall;
class Backend;
class EventBus;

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
  // What a page emits goes into the pages alone, of every window or of one:
  // native listeners hear only the application and the platform.
  Result<void> emit_to_pages(std::string_view event, const Json& payload);
  Result<void> emit_to_pages_of(std::string_view window_label, std::string_view event,
                                const Json& payload);
  Result<ListenerId> listen(std::string_view event, Listener listener);
  void unlisten(ListenerId id);

  // The per-user data directory joined with the identifier.
  Result<std::filesystem::path> app_data_dir() const;

  // The dialogs component's save dialog; waits until the user has chosen.
  // From a worker only: the main thread runs the dialog.
  SaveDialogAnswer save_file_dialog(const SaveDialogOptions& options) const;

  Runtime& runtime() const;
  const AppContext& context() const { return *context_; }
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
  std::unique_ptr<const AppContext> context_;
  AppConfig config_;
  StateMap state_;
  std::unique_ptr<EventBus> events_;
  mutable std::mutex windows_mutex_;
  std::map<std::string, Window, std::less<>> windows_;
  std::set<std::string, std::less<>> building_;  // labels of builds under way
};

}  // namespace platform
