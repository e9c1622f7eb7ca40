/*
 * Implements the GTK and WebKitGTK backend. init prepares the worker runtime, display, web
 * extension folder, notifier and window-state keeper. run creates the DesktopApplication and
 * blocks in its loop; the loop's startup hook builds the web context, and its first activation
 * runs the app's setup. Calls from other threads are posted or marshalled to the main thread, and
 * the exit code is shared under exit_mutex_. Windows are tracked as weak references and looked up
 * by label for dialogs, events and openers.
 */
#include "platform/gtk/desktop_backend.hpp"

#include <algorithm>

#include "platform/base/panic.hpp"
#include "platform/core/events.hpp"
#include "platform/gtk/app_icon.hpp"
#include "platform/gtk/app_scheme.hpp"
#include "platform/gtk/data_dir.hpp"
#include "platform/gtk/desktop_tray.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "platform/gtk/file_dialog.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/menu_actions.hpp"
#include "platform/gtk/menu_model.hpp"
#include "platform/gtk/message_dialog.hpp"
#include "platform/gtk/web_extension_dir.hpp"

namespace platform::gtk {
namespace {

// Placed in the app's data folder by init.
constexpr char WINDOW_STATE_FILE_NAME[] = "window-state.json";

// The first component of type T in the app's configuration, or null when there is none.
template <class T>
const T* find_component(const App& app) {
  for (const auto& c : app.config().components)
    if (const T* found = std::get_if<T>(&c)) return found;
  return nullptr;
}

// GTK left to itself prints its own message and exits when it finds no
// display; asked first, the missing display is an error of the build.
Result<void> open_display() {
  // gtk_init_check returns false instead of exiting. The reported name comes from a --display
  // argument first, then DISPLAY, then WAYLAND_DISPLAY.
  if (gtk_init_check(nullptr, nullptr)) return ok();
  const char* name = gdk_get_display_arg_name();
  if (!name) name = g_getenv("DISPLAY");
  if (!name) name = g_getenv("WAYLAND_DISPLAY");
  return Error{
      name ? std::string("cannot open display: ") + name
           : std::string("cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set")};
}

}  // namespace

DesktopBackend::DesktopBackend(CommandRoute route)
    : route_(route ? std::move(route)
                   : CommandRoute([](App& app, CommandCall call) { app.invoke(std::move(call)); })),
      data_root_(user_data_root_from_environment()),
      config_root_(user_config_root_from_environment()) {
  // The main thread is claimed here, so the backend must be built on the thread that later calls
  // run.
  adopt_main_thread();
}

DesktopBackend::~DesktopBackend() = default;

Result<void> DesktopBackend::init(App& app) {
  assert_main_thread();
  app_ = &app;
  const auto& config = app.context().config;
  // The runtime is made before the display is opened, so it exists even when init later fails.
  runtime_ = std::make_unique<WorkerRuntime>(config.work_thread_name, config.task_thread_name);
  if (auto display = open_display(); !display) return display;
  auto extension_dir = find_web_extension_dir();
  if (!extension_dir) return extension_dir.error();
  extension_dir_ = *extension_dir;

  const std::string& id = config.identifier;
  // A single-instance app needs an id that GLib accepts as a D-Bus name. Without that component an
  // invalid id is tolerated, and run passes an empty one.
  if (find_component<component::SingleInstance>(app) && !g_application_id_is_valid(id.c_str()))
    return Error{"the identifier `" + id + "` cannot name the single instance on D-Bus"};

  notifier_ = std::make_unique<DesktopNotifier>(
      [this]() -> GApplication* {
        return application_ ? G_APPLICATION(application_->get()) : nullptr;
      },
      config.display_name.empty() ? config.product_name : config.display_name, id,
      find_app_icon(app.context()));

  if (const auto* flags = find_component<component::WindowState>(app)) {
    // The window state file lives in the app's data folder, and init fails when that folder is
    // unknown.
    auto dir = app.app_data_dir();
    if (!dir) return Error{"the window state has no place: " + dir.error().message};
    window_state_ =
        std::make_unique<WindowStateKeeper>(WindowStateFile(*dir / WINDOW_STATE_FILE_NAME, *flags));
  }
  return ok();
}

int DesktopBackend::run(App& app) {
  assert_main_thread();
  const std::string& id = app.context().config.identifier;
  const bool unique = find_component<component::SingleInstance>(app) != nullptr;
  application_ = std::make_unique<DesktopApplication>(
      g_application_id_is_valid(id.c_str()) ? id : std::string(), unique,
      DesktopApplication::Hooks{[this] { start_up(); }, [this] { activate(); },
                                [this](std::vector<std::string> args, std::string cwd) {
                                  second_instance(std::move(args), std::move(cwd));
                                }});
  // Blocks until quit(). In a later launch of a unique app, it returns as soon as the first
  // instance answers.
  const int status = application_->run();
  // A launch that handed over to the running instance built no window: what
  // it read at its start is no state of its own to write back.
  if (window_state_ && set_up_) window_state_->save_all();
  close_main_queue();
  std::lock_guard lock(exit_mutex_);
  // A code from exit() wins; the loop's own status is used only when exit was never called.
  return exit_code_.value_or(status);
}

// Runs once, in the first instance. Windows and menus are refused until this web context exists.
void DesktopBackend::start_up() {
  web_context_.reset(webkit_web_context_new());
  webkit_web_context_set_web_extensions_directory(web_context_.get(), extension_dir_.c_str());
  register_app_scheme(web_context_.get(), app_->context());
  install_menu_actions(application_->get(), *app_);
}

void DesktopBackend::activate() {
  // Only the first activation sets up; later ones in the same process do nothing.
  if (set_up_) return;
  set_up_ = true;
  if (const auto& setup = app_->config().setup) {
    if (auto r = setup(*app_); !r) panic("Failed to setup app: " + r.error().message);
  }
  std::lock_guard lock(exit_mutex_);
  // An exit() whose posted quit ran before this activation found set_up_ false and did nothing, so
  // the recorded code ends the loop here instead.
  if (exit_code_) application_->quit();
}

void DesktopBackend::second_instance(std::vector<std::string> args, std::string cwd) {
  app_->second_launch(std::move(args), std::move(cwd));
}

// Callable from any thread. The code is stored under the mutex at once, and the quit is posted to
// the main thread.
void DesktopBackend::exit(int code) {
  {
    std::lock_guard lock(exit_mutex_);
    exit_code_ = code;
  }
  run_on_main([this] {
    // Before the first activation nothing quits; activate() does it once setup returns.
    if (application_ && set_up_) application_->quit();
  });
}

Result<std::shared_ptr<WindowImpl>> DesktopBackend::create_window(App& app,
                                                                  const WindowOptions& options) {
  // Runs on the main thread and hands its result back to the caller.
  return call_on_main<std::shared_ptr<WindowImpl>>([&]() -> Result<std::shared_ptr<WindowImpl>> {
    if (!web_context_) return Error{"windows can be built once the event loop runs"};
    WebKitWebView* related = nullptr;
    if (options.opener) {
      auto opener = find_window(*options.opener);
      // An opener that was named but is no longer open fails the call instead of giving an
      // unrelated window.
      if (!opener) return Error{"the window `" + *options.opener + "` is gone"};
      related = opener->web_view();
    }
    auto window = DesktopWindow::create(*this, app, options, related);
    // Only a weak reference is kept; window_destroyed removes it.
    windows_.push_back(window);
    return std::shared_ptr<WindowImpl>(window);
  });
}

GtkWindow* DesktopBackend::dialog_parent(const std::string& window_label) const {
  assert_main_thread();
  // Over the calling window while it shows; a hidden one would hide the
  // dialog, and another window may go away with the dialog still open.
  for (const auto& entry : windows_)
    if (auto window = entry.lock(); window && window->label() == window_label) {
      GtkWindow* own = window->gtk_window();
      // A hidden or unknown window gives null, and the dialog then has no parent.
      if (own && gtk_widget_get_visible(GTK_WIDGET(own))) return own;
    }
  return nullptr;
}

std::shared_ptr<DesktopWindow> DesktopBackend::find_window(const std::string& label) const {
  for (const auto& entry : windows_)
    if (auto window = entry.lock(); window && window->label() == label) return window;
  return nullptr;
}

Result<void> DesktopBackend::set_app_menu(App&, const Menu& menu) {
  return call_on_main<void>([&]() -> Result<void> {
    if (!web_context_) return Error{"the menu can be set once the event loop runs"};
    std::vector<AccelBinding> accels;
    auto model = build_menu_model(menu.entries, accels);
    if (!model) return model.error();
    GtkApplication* application = application_->get();
    // The accelerators of the menu before go with it.
    const char* none[] = {nullptr};
    for (const auto& action : accel_actions_)
      gtk_application_set_accels_for_action(application, action.c_str(), none);
    accel_actions_.clear();
    // The model is replaced after the old bindings are cleared. The new actions are recorded so
    // that the next call can clear them.
    gtk_application_set_menubar(application, G_MENU_MODEL(model.value().get()));
    for (const auto& binding : accels) {
      const char* keys[] = {binding.accelerator.c_str(), nullptr};
      gtk_application_set_accels_for_action(application, binding.action.c_str(), keys);
      accel_actions_.push_back(binding.action);
    }
    return ok();
  });
}

void DesktopBackend::show_message_dialog(const std::string& window_label, MessageDialog dialog,
                                         MessageDialogDone done) {
  run_on_main([this, window_label, dialog = std::move(dialog), done = std::move(done)]() mutable {
    gtk::show_message_dialog(dialog_parent(window_label), dialog, std::move(done));
  });
}

void DesktopBackend::show_file_dialog(const std::string& window_label, FileDialog dialog,
                                      FileDialogDone done) {
  run_on_main([this, window_label, dialog = std::move(dialog), done = std::move(done)]() mutable {
    gtk::show_file_dialog(dialog_parent(window_label), dialog, std::move(done));
  });
}

Result<void> DesktopBackend::send_notification(const Notification& notification) {
  return notifier_->send(notification);
}

Result<void> DesktopBackend::withdraw_notification(const std::string& id) {
  return notifier_->withdraw(id);
}

void DesktopBackend::register_global_shortcut(App& app, const Shortcut& shortcut,
                                              ShortcutHandler handler, ShortcutRegistered done) {
  shortcuts_.add(app, shortcut, std::move(handler), std::move(done));
}

Result<void> DesktopBackend::create_tray_icon(App& app, const TrayIconOptions& options) {
  return call_on_main<void>([&]() -> Result<void> {
    // A second call fails while the first tray exists.
    if (tray_) return Error{"this desktop shows one tray icon per application"};
    auto tray = DesktopTray::create(app, options);
    if (!tray) return tray.error();
    tray_ = std::move(tray).value();
    return ok();
  });
}

void DesktopBackend::emit_to_pages(const Event& event) {
  // The event is copied into the task, so the caller's copy may go away before delivery.
  run_on_main([this, event] {
    for (const auto& entry : windows_)
      if (auto window = entry.lock()) window->deliver(event);
  });
}

void DesktopBackend::emit_to_page(const std::string& window_label, const Event& event) {
  run_on_main([this, window_label, event] {
    for (const auto& entry : windows_)
      if (auto window = entry.lock(); window && window->label() == window_label)
        window->deliver(event);
  });
}

void DesktopBackend::window_destroyed(const DesktopWindow& window) {
  assert_main_thread();
  // Also drops entries of windows already gone, so the list does not fill with dead references.
  std::erase_if(windows_, [&](const std::weak_ptr<DesktopWindow>& entry) {
    auto live = entry.lock();
    return !live || live.get() == &window;
  });
}

}  // namespace platform::gtk
