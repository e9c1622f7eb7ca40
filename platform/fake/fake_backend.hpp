#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/framework_commands.hpp"
#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/events.hpp"
#include "platform/core/window_events.hpp"
#include "platform/fake/fake_runtime.hpp"
#include "platform/fake/fake_shortcuts.hpp"
#include "platform/fake/fake_tray.hpp"

namespace platform::fake {

// A window that records what was asked of it. Reads return what the test
// scripted; any operation can be made to fail.
class FakeWindow : public WindowImpl {
 public:
  FakeWindow(App& app, WindowOptions options) : app_(app), options_(std::move(options)) {
    visible_ = options_.visible;
  }

  Result<void> show() override {
    return record("show", [&] { visible_ = true; });
  }
  Result<void> hide() override {
    return record("hide", [&] { visible_ = false; });
  }
  Result<void> set_focus() override { return record("set_focus"); }
  Result<void> unminimize() override {
    return record("unminimize", [&] { minimized_ = false; });
  }
  Result<void> center() override { return record("center"); }
  Result<void> close() override;
  Result<void> destroy() override;
  Result<bool> is_visible() override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> outer_size() override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<PhysicalPosition> cursor_position() override;
  // From the options and what was asked since; the outer and inner areas
  // are the same, the web view fills them.
  Result<WindowFacts> facts() override;
  Result<void> toggle_maximize() override {
    return record("toggle_maximize", [&] { maximized_ = !maximized_; });
  }
  Result<Theme> theme() override;
  Result<void> eval(const std::string& script) override { return record("eval:" + script); }
  // Recorded as the eval while the page answers, else as "navigate:reload",
  // "navigate:reload_bypassing_cache" or "navigate:load:<url>".
  Result<void> eval_or_navigate(const std::string& script,
                                const NativeNavigation& fallback) override;
  Result<void> set_zoom(double factor) override;
  Result<std::string> url() override;
  Result<PageLoadState> page_load_state() override;
  Result<void> print() override { return record("print"); }
  Result<void> popup_menu(const Menu& menu) override;
  Result<void> toggle_devtools() override { return record("toggle_devtools"); }
  // Recorded as "stay_above:<label of other>".
  Result<void> stay_above(WindowImpl& other) override;
  Result<void> clear_browsing_data(ClearedHandler cleared) override;
  Result<void> set_badge_count(std::optional<std::int64_t> count) override {
    return record("set_badge_count:" + (count ? std::to_string(*count) : std::string("none")));
  }
  void on_window_event(WindowEventHandler handler) override { events_.add(std::move(handler)); }
  Result<void> open_uri(const std::string& uri) override { return record("open_uri:" + uri); }
  bool take_user_activation() override;

  // Test side.
  const WindowOptions& options() const { return options_; }
  // Every menu popped up over the window, in turn.
  std::vector<Menu> popups() const;
  std::vector<std::string> calls() const;
  // The calls whose text starts with `prefix`.
  std::vector<std::string> calls_starting(std::string_view prefix) const;
  void fail(const std::string& operation);  // "show", "eval", "outer_position", ...
  void set_geometry(PhysicalPosition position, PhysicalSize size, std::vector<Monitor> monitors);
  void set_theme(Theme theme);
  void set_url(std::string url);
  void set_page_load_state(PageLoadState state);
  // Whether the page runs the scripts given to eval_or_navigate.
  void set_page_answers(bool answers);
  // The page's web process ends: the window decides its recovery in the
  // runtime's time, tells its handler and records "recover:reload" or
  // "recover:error_page".
  void end_web_process(WebProcessEnd end);
  // Shown, minimized or not.
  bool visible() const;
  bool destroyed() const;
  // The user minimizes the window: it stays shown, but not on screen.
  void minimize();
  // What the platform reports, to the window's event handlers. A close
  // request from the user (the close button) answers whether it closed.
  bool request_close();
  void change_theme(Theme theme);
  void drag_files(FileDrag::Phase phase, std::vector<std::filesystem::path> paths);
  // Ends the oldest removal of browsing data still running, as `outcome`;
  // false when none runs.
  bool finish_clearing(Result<void> outcome = ok());
  // The user's activations of the page from now on; until the first call
  // the page never runs out of them.
  void set_user_activations(int count);

 private:
  Result<void> record(const std::string& call, const std::function<void()>& effect = {});
  bool failing(const std::string& call) const;
  bool close_unless_prevented();

  App& app_;
  WindowOptions options_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::string> failing_;
  PhysicalPosition position_{100, 100};
  PhysicalSize size_{1440, 900};
  // One monitor without panels: all of it is work area.
  std::vector<Monitor> monitors_{
      {.position = {0, 0}, .size = {1920, 1080}, .name = "", .work_area = {{0, 0}, {1920, 1080}}}};
  Theme theme_ = Theme::light;
  std::optional<std::string> url_;
  std::optional<int> user_activations_;
  PageLoadState load_state_;
  bool page_answers_ = true;
  PageRecoveryPolicy recovery_;
  bool visible_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool destroyed_ = false;
  std::vector<Menu> popups_;
  std::deque<ClearedHandler> clearings_;
  WindowEventHandlers events_;
};

class FakeBackend : public Backend {
 public:
  explicit FakeBackend(std::filesystem::path data_root) : data_root_(std::move(data_root)) {}

  FakeRuntime& fake_runtime() { return runtime_; }
  Runtime& runtime() override { return runtime_; }
  ComponentHooks components() const override { return component_hooks(); }
  Result<void> init(App&) override { return ok(); }
  Result<std::shared_ptr<WindowImpl>> create_window(App& app,
                                                    const WindowOptions& options) override;
  void emit_to_pages(const Event& event) override;
  // Recorded as an event of the pages, its name prefixed with "<label>>".
  void emit_to_page(const std::string& window_label, const Event& event) override;
  Result<void> set_app_menu(App& app, const Menu& menu) override;
  std::optional<std::filesystem::path> user_data_root() const override { return data_root_; }
  // Beside the data, in the test's own folder.
  std::optional<std::filesystem::path> user_config_root() const override {
    return data_root_ ? std::optional(*data_root_ / ".config") : std::nullopt;
  }
  std::vector<std::string> launch_arguments() const override {
    std::lock_guard lock(mutex_);
    return launch_arguments_;
  }
  SaveDialogAnswer save_file_dialog(const SaveDialogOptions& options) override;
  // Answered at once: OK unless the test said otherwise.
  void show_message_dialog(const std::string& window_label, MessageDialog dialog,
                           MessageDialogDone done) override;
  Result<void> send_notification(const Notification& notification) override;
  Result<void> withdraw_notification(const std::string& id) override;
  void register_global_shortcut(App& app, const Shortcut& shortcut, ShortcutHandler handler,
                                ShortcutRegistered done) override {
    shortcuts_.add(app.handle(), shortcut, std::move(handler), std::move(done));
  }
  Result<void> create_tray_icon(App& app, const TrayIconOptions& options) override {
    return trays_.add(app.handle(), options);
  }
  int run(App& app) override;
  void exit(int code) override;

  // Test side.
  void fail_window(const std::string& label) { failing_windows_.push_back(label); }
  // Runs inside every window build, before the window is made.
  void on_create_window(std::function<void(const std::string& label)> hook) {
    std::lock_guard lock(mutex_);
    create_hook_ = std::move(hook);
  }
  void fail_app_menu(bool fail) { fail_app_menu_ = fail; }
  // Every menu set as the application's menu, in turn.
  std::vector<Menu> app_menus() const;
  void set_launch_arguments(std::vector<std::string> args) {
    std::lock_guard lock(mutex_);
    launch_arguments_ = std::move(args);
  }
  void set_data_root(std::optional<std::filesystem::path> root) { data_root_ = std::move(root); }
  std::shared_ptr<FakeWindow> window(const std::string& label) const;
  // Every window ever built, in build order.
  std::vector<std::shared_ptr<FakeWindow>> windows() const;
  std::vector<Event> page_events() const;
  std::vector<Event> page_events_named(std::string_view name) const;
  std::optional<int> exit_code() const;
  // What the next save dialogs answer, in turn; cancelled once none is left.
  void answer_save_dialog(SaveDialogAnswer answer);
  std::vector<SaveDialogOptions> save_dialogs() const;
  void answer_message_dialogs(bool ok) { message_answer_ = ok; }
  // From now on message dialogs stay open until the test closes them.
  void hold_message_dialogs() { hold_message_dialogs_ = true; }
  // Closes the message dialog that opened first of those still open, with
  // `ok`; false when none is open.
  bool close_message_dialog(bool ok);
  std::size_t open_message_dialogs() const;
  // Every message dialog shown, in turn.
  std::vector<std::pair<std::string, MessageDialog>> message_dialogs() const;
  // Answered at once, in turn; cancelled once no answer is left.
  void show_file_dialog(const std::string& window_label, FileDialog dialog,
                        FileDialogDone done) override;
  void answer_file_dialog(FileDialogAnswer answer);
  std::vector<std::pair<std::string, FileDialog>> file_dialogs() const;
  // Sent, in order; withdrawn ones as "withdraw:<id>" with empty texts.
  std::vector<Notification> notifications() const;
  void fail_notifications(bool fail) { fail_notifications_ = fail; }
  FakeShortcuts& shortcuts() { return shortcuts_; }
  FakeTrays& trays() { return trays_; }

 private:
  FakeRuntime runtime_;
  std::optional<std::filesystem::path> data_root_;
  std::vector<std::string> failing_windows_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeWindow>> windows_;
  std::function<void(const std::string& label)> create_hook_;
  std::vector<Event> page_events_;
  std::vector<Menu> app_menus_;
  std::atomic<bool> fail_app_menu_{false};
  std::optional<int> exit_code_;
  std::deque<SaveDialogAnswer> save_answers_;
  std::vector<SaveDialogOptions> save_dialogs_;
  std::atomic<bool> message_answer_{true};
  std::vector<std::pair<std::string, MessageDialog>> message_dialogs_;
  std::atomic<bool> hold_message_dialogs_{false};
  std::deque<MessageDialogDone> open_message_dialogs_;
  std::deque<FileDialogAnswer> file_answers_;
  std::vector<Notification> notifications_;
  std::atomic<bool> fail_notifications_{false};
  std::vector<std::pair<std::string, FileDialog>> file_dialogs_;
  std::vector<std::string> launch_arguments_;
  FakeShortcuts shortcuts_;
  FakeTrays trays_;
};

// An App on a FakeBackend, with the given context and state. Its tasks hold
// the app, and its runtime holds the tasks still waiting: going, it drops
// them, as the process's end does on the real backend.
struct FakeApp {
  FakeApp() = default;
  FakeApp(std::shared_ptr<FakeBackend> backend, AppHandle app)
      : backend(std::move(backend)), app(std::move(app)) {}
  FakeApp(FakeApp&&) = default;
  FakeApp& operator=(FakeApp&& other) {
    if (this == &other) return *this;
    drop_pending();
    backend = std::move(other.backend);
    app = std::move(other.app);
    return *this;
  }
  ~FakeApp() { drop_pending(); }
  void drop_pending() {
    if (backend) backend->fake_runtime().drop_pending();
  }

  std::shared_ptr<FakeBackend> backend;
  AppHandle app;
};
FakeApp make_fake_app(std::filesystem::path data_root, AppContext context = {},
                      AppConfig config = {}, StateMap state = {});

}  // namespace platform::fake
