#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/core/menu.hpp"
#include "platform/core/page_recovery.hpp"

namespace platform {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// Physical pixels.
struct PhysicalPosition {
  int x = 0;
  int y = 0;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
};

struct PhysicalRect {
  PhysicalPosition position;
  PhysicalSize size;
};

// A monitor's whole area in physical pixels.
struct Monitor {
  PhysicalPosition position;
  PhysicalSize size;
  // The model name, empty when the platform does not tell it.
  std::string name;
  double scale_factor = 1;
  // The part that panels and docks leave free.
  PhysicalRect work_area;
};

// What a window is and shows, read at one moment. Physical pixels.
struct WindowFacts {
  std::string title;
  double scale_factor = 1;
  // None where the desktop does not tell clients where their windows are.
  std::optional<PhysicalPosition> inner_position;
  std::optional<PhysicalPosition> outer_position;
  PhysicalSize inner_size;
  PhysicalSize outer_size;
  // The web view's place inside the window's inner area.
  PhysicalRect web_view;
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = false;  // shown and not minimized
  bool enabled = true;
  bool always_on_top = false;
  // The monitor the window is on; none when the platform knows no monitor.
  std::optional<Monitor> monitor;
};

enum class Theme { light, dark };

enum class PageLoadEvent { started, finished };

enum class NewWindowResponse { allow, deny };

// A document the window's top frame is about to show, and how it came to be
// asked for.
struct Navigation {
  // What started it, as the web view tells.
  enum class Cause { link, form, back_forward, reload, form_resubmitted, other };
  std::string url;
  // The document the window shows meanwhile; empty before the first.
  std::string from_url;
  Cause cause = Cause::other;
  // Started in answer to the user's input in the page.
  bool user_gesture = false;
  // A server's redirect brought it to `url`.
  bool redirect = false;
  // The window's own load of its content, which no page asked for.
  bool own_load = false;
};

enum class NavigationResponse { allow, deny };

// A drag of files over the window's web view, phase by phase. The paths are
// the dragged files in the order the platform gives them, as the file system
// names them: on Linux their bytes, which need not be UTF-8. A drag that
// carries no files is not reported.
struct FileDrag {
  enum class Phase { enter, over, drop, leave };
  Phase phase = Phase::drop;
  std::vector<std::filesystem::path> paths;
};

// The appearance that the window follows turned light or dark.
struct ThemeChanged {
  Theme theme = Theme::light;
};

// The close button, the window manager or Window::close() asks the window to
// close. It is destroyed unless a handler prevents that.
class CloseRequested {
 public:
  void prevent_close() const { prevented_ = true; }
  bool close_prevented() const { return prevented_; }

 private:
  mutable bool prevented_ = false;
};

using WindowEvent = std::variant<CloseRequested, ThemeChanged, FileDrag>;
// Sees every event of its window, on the main thread, one event at a time.
using WindowEventHandler = std::function<void(const WindowEvent&)>;

// Told that a removal of browsing data has ended: nothing, or its error.
using ClearedHandler = std::function<void(Result<void>)>;

// What a window's web view shows: a file of the embedded-asset table, by its
// path without the leading "/", or an external URL.
struct WebContent {
  enum class Kind { embedded, external };
  Kind kind = Kind::embedded;
  std::string target;

  static WebContent embedded(std::string path) { return {Kind::embedded, std::move(path)}; }
  static WebContent external(std::string url) { return {Kind::external, std::move(url)}; }
};

// Every option of a window with an embedded web view. Handlers run on the
// main thread.
struct WindowOptions {
  std::string label;
  std::string title;
  WebContent content;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  bool resizable = true;
  bool maximizable = true;
  bool decorations = true;
  bool visible = true;
  bool centered = false;
  std::optional<Rgba> background;
  std::optional<std::string> user_agent;
  // Shows the application's menu in the window where the desktop has no
  // menu bar of its own.
  bool menu_bar = false;
  // The web view's developer tools can be opened.
  bool devtools = false;
  // Scripts run at document start of the top frame only, after the platform's
  // own start-up scripts, in this order; in this window alone, never in the
  // windows its pages open.
  std::vector<std::string> main_frame_scripts;
  std::function<void(PageLoadEvent, const std::string& url)> on_page_load;
  std::function<NewWindowResponse(const std::string& url)> on_new_window;
  // The page's web process ended and the window recovers it as `recovery`
  // says; told before the recovery starts.
  std::function<void(WebProcessEnd end, PageRecovery recovery)> on_web_process_end;
  // Asked before the top frame shows a document; a denied one is not shown
  // and the window stays on the document it showed.
  std::function<NavigationResponse(const Navigation& navigation)> on_navigation;
  // Set for a window that a page of the window labelled so asked for: its
  // web view shares that page's session, and the request loads its first
  // page in place of `content`.
  std::optional<std::string> opener;
};

// Where the latest load of a window's page stands.
struct PageLoadState {
  bool committed = false;  // its document has arrived
  bool failed = false;     // it failed; an error page stands in for it
  bool finished = false;   // it has ended, loaded or not
};

// What a backend implements for one window. Every method may be called from
// any thread; the backend carries the work out on the main thread.
class WindowImpl {
 public:
  virtual ~WindowImpl() = default;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> center() = 0;
  // Asks the window to close, as its close button would.
  virtual Result<void> close() = 0;
  virtual Result<void> destroy() = 0;
  // Shown and not minimized.
  virtual Result<bool> is_visible() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  virtual Result<std::vector<Monitor>> available_monitors() = 0;
  // The desktop's primary monitor, none when it names none.
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  // The pointer on the window's screen.
  virtual Result<PhysicalPosition> cursor_position() = 0;
  virtual Result<WindowFacts> facts() = 0;
  // Maximizes the window, or restores it when it is maximized.
  virtual Result<void> toggle_maximize() = 0;
  virtual Result<Theme> theme() = 0;
  // Runs a script in the top frame's page; does not wait for its result.
  virtual Result<void> eval(const std::string& script) = 0;
  // Runs a script as eval does, unless the page cannot run it: its web
  // process has ended, or has not answered for a few seconds. Then the web
  // view carries out `fallback` itself, ending a process that does not
  // answer first.
  virtual Result<void> eval_or_navigate(const std::string& script,
                                        const NativeNavigation& fallback) = 0;
  virtual Result<void> set_zoom(double factor) = 0;
  virtual Result<std::string> url() = 0;
  virtual Result<PageLoadState> page_load_state() = 0;
  // Opens the platform's print dialog for the page; does not wait for it.
  virtual Result<void> print() = 0;
  // Pops `menu` up over the window at the mouse pointer and returns once it
  // shows. Its own items reach the application's menu handler; dismissing
  // it reaches nothing. `menu` has passed check_menu.
  virtual Result<void> popup_menu(const Menu& menu) = 0;
  // Opens the web view's developer tools, or closes them when open.
  virtual Result<void> toggle_devtools() = 0;
  // Keeps the window above `other` (of the same backend) for as long as
  // both exist, as a dialog stays above the window it belongs to.
  virtual Result<void> stay_above(WindowImpl& other) = 0;
  // Asks for every kind of the web view's browsing data to be removed; does
  // not wait until it is gone. `cleared`, when given, runs on the main
  // thread once the removal has ended, with its error if it failed.
  virtual Result<void> clear_browsing_data(ClearedHandler cleared) = 0;
  // The count on the application's launcher icon; none removes it.
  virtual Result<void> set_badge_count(std::optional<std::int64_t> count) = 0;
  // Adds a handler of the window's events, run after those added before.
  virtual void on_window_event(WindowEventHandler handler) = 0;
  // Hands `uri` to the desktop's default handler for its scheme, launched
  // from this window's screen; does not wait for the handler to start. It
  // checks nothing: platform::open_url is the way in.
  virtual Result<void> open_uri(const std::string& uri) = 0;
  // Takes the user's activation of the window's page (a key press, a click
  // or a touch in it since the last one taken): true once per activation.
  virtual bool take_user_activation() = 0;
};

// A cheap, copyable handle to a window that the application owns.
class Window {
 public:
  Window(std::string label, std::shared_ptr<WindowImpl> impl)
      : label_(std::move(label)), impl_(std::move(impl)) {}

  const std::string& label() const { return label_; }

  Result<void> show() const { return impl_->show(); }
  Result<void> hide() const { return impl_->hide(); }
  Result<void> set_focus() const { return impl_->set_focus(); }
  Result<void> unminimize() const { return impl_->unminimize(); }
  Result<void> center() const { return impl_->center(); }
  Result<void> close() const { return impl_->close(); }
  Result<void> destroy() const { return impl_->destroy(); }
  Result<bool> is_visible() const { return impl_->is_visible(); }
  Result<PhysicalPosition> outer_position() const { return impl_->outer_position(); }
  Result<PhysicalSize> outer_size() const { return impl_->outer_size(); }
  Result<std::vector<Monitor>> available_monitors() const { return impl_->available_monitors(); }
  Result<std::optional<Monitor>> primary_monitor() const { return impl_->primary_monitor(); }
  Result<PhysicalPosition> cursor_position() const { return impl_->cursor_position(); }
  Result<WindowFacts> facts() const { return impl_->facts(); }
  Result<void> toggle_maximize() const { return impl_->toggle_maximize(); }
  Result<Theme> theme() const { return impl_->theme(); }
  Result<void> eval(const std::string& script) const { return impl_->eval(script); }
  Result<void> eval_or_navigate(const std::string& script, const NativeNavigation& fallback) const {
    return impl_->eval_or_navigate(script, fallback);
  }
  Result<void> set_zoom(double factor) const;
  Result<std::string> url() const { return impl_->url(); }
  Result<PageLoadState> page_load_state() const { return impl_->page_load_state(); }
  Result<void> print() const { return impl_->print(); }
  Result<void> popup_menu(const Menu& menu) const;
  Result<void> toggle_devtools() const { return impl_->toggle_devtools(); }
  Result<void> stay_above(const Window& other) const { return impl_->stay_above(other.impl()); }
  Result<void> clear_browsing_data(ClearedHandler cleared = {}) const {
    return impl_->clear_browsing_data(std::move(cleared));
  }
  Result<void> set_badge_count(std::optional<std::int64_t> count) const {
    return impl_->set_badge_count(count);
  }
  void on_window_event(WindowEventHandler handler) const {
    impl_->on_window_event(std::move(handler));
  }

  WindowImpl& impl() const { return *impl_; }

 private:
  std::string label_;
  std::shared_ptr<WindowImpl> impl_;
};

}  // namespace platform
