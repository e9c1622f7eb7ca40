/*
 * Stands in for a platform backend in tests. Window operations that act on a window are appended
 * as text to that window's call log, may apply a small state change, and fail when the window is
 * destroyed or when the test named a matching prefix. Reads return the geometry, theme and load
 * state the test scripted. The backend keeps queues of scripted answers for the save, file and
 * message dialogs, used front first, and logs page events, menus, dialogs and notifications for
 * later inspection. Handlers and callbacks run after the mutexes are released, so they can call
 * back into the same window or backend.
 */
#include "platform/fake/fake_backend.hpp"

#include <algorithm>
#include <charconv>
#include "platform/core/events.hpp"

namespace platform::fake {

// The call is logged before the checks, so calls that fail or come after destruction still show up
// in calls(). The effect runs while mutex_ is held, so it must not call back into this window.
Result<void> FakeWindow::record(const std::string& call, const std::function<void()>& effect) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  if (destroyed_) return Error{"window destroyed"};
  if (failing(call)) return Error{call + " failed"};
  if (effect) effect();
  return ok();
}

// Matches by prefix: a failing entry "eval" also fails every "eval:<script>" call, and "set_zoom"
// fails every factor. The caller must already hold mutex_.
bool FakeWindow::failing(const std::string& call) const {
  return std::any_of(failing_.begin(), failing_.end(),
                     [&](const std::string& op) { return call.rfind(op, 0) == 0; });
}

// Answers ok even when a handler prevented the close; only a failure from record reaches the
// caller.
Result<void> FakeWindow::close() {
  if (auto r = record("close"); !r) return r;
  close_unless_prevented();
  return ok();
}

// destroyed_ is set before the handlers are cleared and the app forgets the label, so any later
// operation is logged and fails with "window destroyed".
bool FakeWindow::close_unless_prevented() {
  // Outside the lock: the handlers act on this window.
  if (!events_.close_allowed()) return false;
  {
    std::lock_guard lock(mutex_);
    destroyed_ = true;
  }
  events_.clear();
  app_.forget_window(options_.label);
  return true;
}

// Unlike close, no CloseRequested is dispatched, so no handler can keep the window alive.
Result<void> FakeWindow::destroy() {
  if (auto r = record("destroy"); !r) return r;
  {
    std::lock_guard lock(mutex_);
    destroyed_ = true;
  }
  events_.clear();
  app_.forget_window(options_.label);
  return ok();
}

// A minimized window reports false although visible_ stays true. Unlike facts, this read does not
// check destroyed_.
Result<bool> FakeWindow::is_visible() {
  std::lock_guard lock(mutex_);
  if (failing("is_visible")) return Error{"is_visible failed"};
  return visible_ && !minimized_;
}

Result<PhysicalPosition> FakeWindow::outer_position() {
  std::lock_guard lock(mutex_);
  if (failing("outer_position")) return Error{"outer_position failed"};
  return position_;
}

Result<PhysicalSize> FakeWindow::outer_size() {
  std::lock_guard lock(mutex_);
  if (failing("outer_size")) return Error{"outer_size failed"};
  return size_;
}

Result<std::vector<Monitor>> FakeWindow::available_monitors() {
  std::lock_guard lock(mutex_);
  if (failing("available_monitors")) return Error{"available_monitors failed"};
  return monitors_;
}

Result<std::optional<Monitor>> FakeWindow::primary_monitor() {
  std::lock_guard lock(mutex_);
  if (failing("primary_monitor")) return Error{"primary_monitor failed"};
  if (monitors_.empty()) return std::optional<Monitor>();
  return std::optional<Monitor>(monitors_.front());
}

// A fixed 10 px inside the outer position: with the default position (100, 100) this gives (110,
// 110).
Result<PhysicalPosition> FakeWindow::cursor_position() {
  std::lock_guard lock(mutex_);
  if (failing("cursor_position")) return Error{"cursor_position failed"};
  return PhysicalPosition{position_.x + 10, position_.y + 10};
}

// Of all the reads, only this one refuses a destroyed window.
Result<WindowFacts> FakeWindow::facts() {
  std::lock_guard lock(mutex_);
  if (destroyed_) return Error{"window destroyed"};
  if (failing("facts")) return Error{"facts failed"};
  WindowFacts facts;
  facts.title = options_.title;
  facts.inner_position = facts.outer_position = position_;
  facts.inner_size = facts.outer_size = size_;
  facts.web_view = {{0, 0}, size_};
  facts.maximized = maximized_;
  facts.decorated = options_.decorations;
  facts.resizable = options_.resizable;
  // A window that is maximizable but not resizable reports maximizable as false.
  facts.maximizable = options_.maximizable && options_.resizable;
  facts.minimized = minimized_;
  facts.visible = visible_ && !minimized_;
  if (!monitors_.empty()) facts.monitor = monitors_.front();
  return facts;
}

Result<Theme> FakeWindow::theme() {
  std::lock_guard lock(mutex_);
  if (failing("theme")) return Error{"theme failed"};
  return theme_;
}

// std::to_chars without a format writes the shortest text that round-trips, so 1.25 is logged as
// "set_zoom:1.25" and 2.0 as "set_zoom:2".
Result<void> FakeWindow::set_zoom(double factor) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, factor).ptr;
  return record("set_zoom:" + std::string(text, end));
}

// A URL from set_url wins; otherwise this is the content target from the options. It neither fails
// nor checks destroyed_.
Result<std::string> FakeWindow::url() {
  std::lock_guard lock(mutex_);
  if (url_) return *url_;
  return options_.content.target;
}

Result<PageLoadState> FakeWindow::page_load_state() {
  std::lock_guard lock(mutex_);
  if (failing("page_load_state")) return Error{"page_load_state failed"};
  return load_state_;
}

void FakeWindow::set_page_load_state(PageLoadState state) {
  std::lock_guard lock(mutex_);
  load_state_ = state;
}

void FakeWindow::set_page_answers(bool answers) {
  std::lock_guard lock(mutex_);
  page_answers_ = answers;
}

// The flag is copied and the lock released before eval, because eval goes through record, which
// locks the same non-recursive mutex again.
Result<void> FakeWindow::eval_or_navigate(const std::string& script,
                                          const NativeNavigation& fallback) {
  bool answers = false;
  {
    std::lock_guard lock(mutex_);
    answers = page_answers_;
  }
  if (answers) return eval(script);
  switch (fallback.kind) {
    case NativeNavigation::Kind::reload:
      return record("navigate:reload");
    case NativeNavigation::Kind::reload_bypassing_cache:
      return record("navigate:reload_bypassing_cache");
    case NativeNavigation::Kind::load:
      return record("navigate:load:" + fallback.url);
  }
  // Reached only when the kind holds a value outside the three enumerators.
  return Error{"unknown navigation"};
}

// Only windows of this backend are accepted; the other window's label is logged and no state
// changes.
Result<void> FakeWindow::stay_above(WindowImpl& other) {
  auto* window = dynamic_cast<FakeWindow*>(&other);
  if (!window) return Error{"not a window of this backend"};
  return record("stay_above:" + window->options().label);
}

// The recovery is decided with the runtime's clock while the lock is held. The option callback and
// the log entry come after the lock is released, since record locks again. The entry is logged
// even when record reports an error.
void FakeWindow::end_web_process(WebProcessEnd end) {
  PageRecovery recovery;
  {
    std::lock_guard lock(mutex_);
    recovery = recovery_.ended(app_.runtime().now());
  }
  if (options_.on_web_process_end) options_.on_web_process_end(end, recovery);
  (void)record(recovery == PageRecovery::reload ? "recover:reload" : "recover:error_page");
}

// The menu is stored only when record succeeds, so a failing popup leaves popups() unchanged.
Result<void> FakeWindow::popup_menu(const Menu& menu) {
  if (auto r = record("popup_menu"); !r) return r;
  std::lock_guard lock(mutex_);
  popups_.push_back(menu);
  return ok();
}

std::vector<Menu> FakeWindow::popups() const {
  std::lock_guard lock(mutex_);
  return popups_;
}

// The handler is queued only when record succeeds. On failure it is dropped uncalled. The capture
// by reference holds because the effect runs before record returns.
Result<void> FakeWindow::clear_browsing_data(ClearedHandler cleared) {
  return record("clear_browsing_data", [&] { clearings_.push_back(std::move(cleared)); });
}

// Handlers finish oldest first. The one taken out is removed from the queue before it runs, so it
// can start another clearing.
bool FakeWindow::finish_clearing(Result<void> outcome) {
  ClearedHandler cleared;
  {
    std::lock_guard lock(mutex_);
    if (clearings_.empty()) return false;
    cleared = std::move(clearings_.front());
    clearings_.pop_front();
  }
  // Outside the lock: the handler acts on this window.
  if (cleared) cleared(std::move(outcome));
  return true;
}

std::vector<std::string> FakeWindow::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Filters a copy taken by calls(), so no lock is held while matching.
std::vector<std::string> FakeWindow::calls_starting(std::string_view prefix) const {
  std::vector<std::string> out;
  for (auto& c : calls())
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

void FakeWindow::fail(const std::string& operation) {
  std::lock_guard lock(mutex_);
  failing_.push_back(operation);
}

void FakeWindow::set_geometry(PhysicalPosition position, PhysicalSize size,
                              std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  position_ = position;
  size_ = size;
  monitors_ = std::move(monitors);
}

void FakeWindow::set_theme(Theme theme) {
  std::lock_guard lock(mutex_);
  theme_ = theme;
}

void FakeWindow::set_url(std::string url) {
  std::lock_guard lock(mutex_);
  url_ = std::move(url);
}

// A destroyed window answers false without asking its handlers. Otherwise the handlers decide.
// Nothing is logged either way.
bool FakeWindow::request_close() {
  {
    std::lock_guard lock(mutex_);
    if (destroyed_) return false;
  }
  return close_unless_prevented();
}

void FakeWindow::change_theme(Theme theme) {
  {
    std::lock_guard lock(mutex_);
    theme_ = theme;
  }
  events_.dispatch(ThemeChanged{theme});
}

void FakeWindow::drag_files(FileDrag::Phase phase, std::vector<std::filesystem::path> paths) {
  events_.dispatch(FileDrag{phase, std::move(paths)});
}

// With no count set, activations never run out. After set_user_activations(2) the answers are
// true, true, then false from then on.
bool FakeWindow::take_user_activation() {
  std::lock_guard lock(mutex_);
  if (!user_activations_) return true;
  if (*user_activations_ == 0) return false;
  --*user_activations_;
  return true;
}

void FakeWindow::set_user_activations(int count) {
  std::lock_guard lock(mutex_);
  user_activations_ = count;
}

bool FakeWindow::visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

void FakeWindow::minimize() {
  std::lock_guard lock(mutex_);
  minimized_ = true;
}

bool FakeWindow::destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

// The hook is copied and run outside the lock, so it can call into the backend. It runs before the
// failing check and before the new window exists, so window(label) inside it finds only earlier
// windows with that label.
Result<std::shared_ptr<WindowImpl>> FakeBackend::create_window(App& app,
                                                               const WindowOptions& options) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = create_hook_;
  }
  if (hook) hook(options.label);
  // A listed label fails every build under that label, and nothing is added to windows_.
  if (std::find(failing_windows_.begin(), failing_windows_.end(), options.label) !=
      failing_windows_.end())
    return Error{"failed to create window `" + options.label + "`"};
  auto window = std::make_shared<FakeWindow>(app, options);
  std::lock_guard lock(mutex_);
  windows_.push_back(window);
  return std::shared_ptr<WindowImpl>(window);
}

void FakeBackend::emit_to_pages(const Event& event) {
  std::lock_guard lock(mutex_);
  page_events_.push_back(event);
}

// For the label "main" and the event "saved", the logged name is "main>saved".
void FakeBackend::emit_to_page(const std::string& window_label, const Event& event) {
  std::lock_guard lock(mutex_);
  page_events_.push_back({window_label + ">" + event.name, event.payload});
}

Result<void> FakeBackend::set_app_menu(App&, const Menu& menu) {
  if (fail_app_menu_) return Error{"set_app_menu failed"};
  std::lock_guard lock(mutex_);
  app_menus_.push_back(menu);
  return ok();
}

std::vector<Menu> FakeBackend::app_menus() const {
  std::lock_guard lock(mutex_);
  return app_menus_;
}

// When setup fails, the app returns 1 without running the runtime. Otherwise the queued work is
// run until idle, and the code is the one from exit(), or 0 when exit was never called.
int FakeBackend::run(App& app) {
  if (app.config().setup) {
    if (auto r = app.config().setup(app); !r) return 1;
  }
  runtime_.run_until_idle();
  return exit_code_.value_or(0);
}

void FakeBackend::exit(int code) {
  std::lock_guard lock(mutex_);
  exit_code_ = code;
}

// windows_ also keeps destroyed windows, so the search runs from the back and returns the newest
// window with that label.
std::shared_ptr<FakeWindow> FakeBackend::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->options().label == label) return *it;
  return nullptr;
}

std::vector<std::shared_ptr<FakeWindow>> FakeBackend::windows() const {
  std::lock_guard lock(mutex_);
  return windows_;
}

std::vector<Event> FakeBackend::page_events() const {
  std::lock_guard lock(mutex_);
  return page_events_;
}

std::vector<Event> FakeBackend::page_events_named(std::string_view name) const {
  std::vector<Event> out;
  for (auto& e : page_events())
    if (e.name == name) out.push_back(e);
  return out;
}

// The options are logged before the answer is chosen. An empty queue answers cancelled (an empty
// optional), not an error.
SaveDialogAnswer FakeBackend::save_file_dialog(const SaveDialogOptions& options) {
  std::lock_guard lock(mutex_);
  save_dialogs_.push_back(options);
  if (save_answers_.empty()) return std::optional<std::filesystem::path>();
  SaveDialogAnswer answer = std::move(save_answers_.front());
  save_answers_.pop_front();
  return answer;
}

// While dialogs are held, done is queued and this returns with no answer. Otherwise done runs
// after the lock is released, with the current default answer.
void FakeBackend::show_message_dialog(const std::string& window_label, MessageDialog dialog,
                                      MessageDialogDone done) {
  {
    std::lock_guard lock(mutex_);
    message_dialogs_.emplace_back(window_label, std::move(dialog));
    if (hold_message_dialogs_) {
      open_message_dialogs_.push_back(std::move(done));
      return;
    }
  }
  done(message_answer_.load());
}

// The callback is taken out of the queue before it runs, so it can open another dialog without
// deadlock.
bool FakeBackend::close_message_dialog(bool ok) {
  MessageDialogDone done;
  {
    std::lock_guard lock(mutex_);
    if (open_message_dialogs_.empty()) return false;
    done = std::move(open_message_dialogs_.front());
    open_message_dialogs_.pop_front();
  }
  done(ok);
  return true;
}

std::size_t FakeBackend::open_message_dialogs() const {
  std::lock_guard lock(mutex_);
  return open_message_dialogs_.size();
}

std::vector<std::pair<std::string, MessageDialog>> FakeBackend::message_dialogs() const {
  std::lock_guard lock(mutex_);
  return message_dialogs_;
}

// The default answer is cancelled. It is replaced only by the oldest queued answer, which is then
// removed.
void FakeBackend::show_file_dialog(const std::string& window_label, FileDialog dialog,
                                   FileDialogDone done) {
  FileDialogAnswer answer = std::optional<std::vector<std::filesystem::path>>();
  {
    std::lock_guard lock(mutex_);
    file_dialogs_.emplace_back(window_label, std::move(dialog));
    if (!file_answers_.empty()) {
      answer = std::move(file_answers_.front());
      file_answers_.pop_front();
    }
  }
  done(std::move(answer));
}

void FakeBackend::answer_file_dialog(FileDialogAnswer answer) {
  std::lock_guard lock(mutex_);
  file_answers_.push_back(std::move(answer));
}

std::vector<std::pair<std::string, FileDialog>> FakeBackend::file_dialogs() const {
  std::lock_guard lock(mutex_);
  return file_dialogs_;
}

// When notifications fail, nothing is logged.
Result<void> FakeBackend::send_notification(const Notification& notification) {
  if (fail_notifications_) return Error{"no notification service"};
  std::lock_guard lock(mutex_);
  notifications_.push_back(notification);
  return ok();
}

Result<void> FakeBackend::withdraw_notification(const std::string& id) {
  if (fail_notifications_) return Error{"no notification service"};
  std::lock_guard lock(mutex_);
  notifications_.push_back({"withdraw:" + id, "", ""});
  return ok();
}

std::vector<Notification> FakeBackend::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

void FakeBackend::answer_save_dialog(SaveDialogAnswer answer) {
  std::lock_guard lock(mutex_);
  save_answers_.push_back(std::move(answer));
}

std::vector<SaveDialogOptions> FakeBackend::save_dialogs() const {
  std::lock_guard lock(mutex_);
  return save_dialogs_;
}

std::optional<int> FakeBackend::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

// The backend is built first and handed to the App; the returned pair keeps both alive.
FakeApp make_fake_app(std::filesystem::path data_root, AppContext context, AppConfig config,
                      StateMap state) {
  auto backend = std::make_shared<FakeBackend>(std::move(data_root));
  auto app =
      std::make_shared<App>(backend, std::move(context), std::move(config), std::move(state));
  return {backend, app};
}

}  // namespace platform::fake
