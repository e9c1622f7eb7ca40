#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/app.hpp"
#include "platform/core/window_events.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

class DesktopBackend;
class NavigationPolicy;
class ThemeWatch;

// A GTK window holding one web view. Its methods may be called from any
// thread and do their work on the main thread; the GTK objects are touched
// there only.
class DesktopWindow : public WindowImpl, public std::enable_shared_from_this<DesktopWindow> {
 public:
  // Builds the window on the main thread.
  // `related` is the web view of the window's opener, if it has one.
  static std::shared_ptr<DesktopWindow> create(DesktopBackend& backend, App& app,
                                               const WindowOptions& options,
                                               WebKitWebView* related = nullptr);
  DesktopWindow(DesktopBackend& backend, App& app, const WindowOptions& options);
  ~DesktopWindow() override;

  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> unminimize() override;
  Result<void> center() override;
  Result<void> close() override;
  Result<void> destroy() override;
  Result<bool> is_visible() override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> outer_size() override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<PhysicalPosition> cursor_position() override;
  Result<WindowFacts> facts() override;
  Result<void> toggle_maximize() override;
  Result<Theme> theme() override;
  Result<void> eval(const std::string& script) override;
  Result<void> eval_or_navigate(const std::string& script,
                                const NativeNavigation& fallback) override;
  Result<void> set_zoom(double factor) override;
  Result<std::string> url() override;
  Result<PageLoadState> page_load_state() override;
  Result<void> print() override;
  Result<void> popup_menu(const Menu& menu) override;
  Result<void> toggle_devtools() override;
  Result<void> stay_above(WindowImpl& other) override;
  Result<void> clear_browsing_data(ClearedHandler cleared) override;
  Result<void> set_badge_count(std::optional<std::int64_t> count) override;
  void on_window_event(WindowEventHandler handler) override;
  Result<void> open_uri(const std::string& uri) override;
  bool take_user_activation() override;

  const std::string& label() const { return label_; }
  // Main thread: the GTK window, null once destroyed.
  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return web_view_; }
  // Main thread: hands `event` to the page's listeners.
  void deliver(const Event& event);

 private:
  void build(const WindowOptions& options, WebKitWebView* related);
  // An allowed new-window request of the page: a window of the app whose
  // related web view WebKit loads the request into, or none.
  GtkWidget* open_requested_window();
  void connect_signals();
  void page_load_changed(WebKitWebView* view, WebKitLoadEvent load);
  // A page whose web process ends comes back (web_process_recovery.cpp).
  void watch_web_process();
  void web_process_terminated(WebKitWebProcessTerminationReason reason);
  // Ends a web process that still runs, then carries `fallback` out.
  void navigate_past_page(const NativeNavigation& fallback);
  // Runs `operation` on the main thread while the window exists.
  template <class T>
  Result<T> on_main(std::function<Result<T>(GtkWindow*)> operation);
  Result<void> act(std::function<void(GtkWindow*)> operation);
  // A close request, from the close button or close(): true lets the
  // window be destroyed.
  bool close_requested();
  void watch_events();
  void watch_user_activation();
  // Ctrl+Shift+I toggles the web view's inspector where it has one.
  void watch_devtools_key(GtkWindow* window);
  void destroyed();

  DesktopBackend& backend_;
  App& app_;
  const std::string label_;
  const bool maximizable_;
  const std::function<void(PageLoadEvent, const std::string&)> on_page_load_;
  const std::function<NewWindowResponse(const std::string&)> on_new_window_;
  const std::function<void(WebProcessEnd, PageRecovery)> on_web_process_end_;
  // Asks the window's navigation handler, when it has one.
  const std::unique_ptr<NavigationPolicy> navigation_policy_;
  std::string requested_url_;
  // The URL of the load in progress when it failed: the web view forgets it.
  std::optional<std::string> failed_url_;
  // The request of the latest navigation the web view decided on.
  std::string navigation_url_;
  // The load in progress failed only because another one replaced it.
  bool load_gave_way_ = false;
  // The latest load's document has arrived; it failed; it has ended.
  bool load_committed_ = false;
  bool load_failed_ = false;
  bool load_finished_ = false;
  PageRecoveryPolicy recovery_;
  // The web process ended and no load has started since.
  bool web_process_ended_ = false;
  // The web process is being ended by navigate_past_page.
  bool ending_on_purpose_ = false;
  // The error page shown for a failed load, on its way.
  enum class ErrorPageLoad { none, requested, loading };
  ErrorPageLoad error_page_ = ErrorPageLoad::none;
  WindowEventHandlers events_;
  // Main thread; empty once the window is destroyed.
  GObjectPtr<GtkWindow> window_;
  WebKitWebView* web_view_ = nullptr;
  std::unique_ptr<ThemeWatch> theme_watch_;
  // The page's print dialog is open.
  std::atomic<bool> printing_{false};
  // A key press, click or touch in the page that no external open used yet.
  std::atomic<bool> user_activation_{false};
  // The server time of the last button press in the page: a menu the page
  // asks for answers it.
  std::atomic<guint32> last_press_time_{GDK_CURRENT_TIME};
};

}  // namespace platform::gtk
