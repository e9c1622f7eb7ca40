/*
 * Wraps a GTK application window holding a WebKit web view. create builds the widgets on the main
 * thread, connects GTK and WebKit signals to the object through weak references, and starts the
 * first load unless WebKit supplies the page. Public operations run on the main thread through
 * on_main or act, which return an error once the window has been destroyed. Page loads are tracked
 * in a few flags that reset at each load start, with an error-page state that hides the error
 * page's own load. Input in the view sets a one-shot activation flag that gates popup windows, and
 * destroyed() drops watches and handlers, then tells the backend and the app.
 */
#include "platform/gtk/desktop_window.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <charconv>
#include <utility>

#include "platform/gtk/app_scheme.hpp"
#include "platform/gtk/desktop_backend.hpp"
#include "platform/gtk/display.hpp"
#include "platform/gtk/error_page.hpp"
#include "platform/gtk/file_drop.hpp"
#include "platform/gtk/inspector.hpp"
#include "platform/gtk/launcher_entry.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/navigation_policy.hpp"
#include "platform/gtk/new_window_request.hpp"
#include "platform/gtk/page_channel.hpp"
#include "platform/gtk/popup_menu.hpp"
#include "platform/gtk/theme.hpp"
#include "platform/gtk/uri_launcher.hpp"
#include "platform/gtk/web_view.hpp"
#include "platform/gtk/website_data.hpp"

namespace platform::gtk {
namespace {

// Writes the shortest text that reads back as the same double, for example 0.5 as "0.5".
// Thirty-two characters hold any double in that form.
std::string format_number(double value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Alpha arrives as 0–255 and CSS wants 0–1; for example, a = 255 gives "1" and a = 0 gives "0".
// The provider is added at application priority so it takes precedence over the theme's window
// background.
void set_background(GtkWindow* window, const Rgba& colour) {
  std::string css = "window { background-color: rgba(" + std::to_string(colour.r) + "," +
                    std::to_string(colour.g) + "," + std::to_string(colour.b) + "," +
                    format_number(colour.a / 255.0) + "); }";
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Only the limits that were given are set, and sizes are truncated to int. With neither limit set,
// no geometry hints are applied.
void set_size_limits(GtkWindow* window, const WindowOptions& options) {
  GdkGeometry limits{};
  int mask = 0;
  if (options.min_inner_size) {
    limits.min_width = static_cast<int>(options.min_inner_size->width);
    limits.min_height = static_cast<int>(options.min_inner_size->height);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (options.max_inner_size) {
    limits.max_width = static_cast<int>(options.max_inner_size->width);
    limits.max_height = static_cast<int>(options.max_inner_size->height);
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &limits, GdkWindowHints(mask));
}

// The window with its frame, in logical pixels; before it is first shown
// the frame is not known and the window's own size stands in.
GdkRectangle outer_rectangle(GtkWindow* window) {
  GdkRectangle area{};
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // Frame extents are asked for only while the window is mapped. Otherwise GTK's own position and
  // size are used, which leave out the frame.
  if (surface && gtk_widget_get_mapped(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(surface, &area);
    return area;
  }
  gtk_window_get_position(window, &area.x, &area.y);
  gtk_window_get_size(window, &area.width, &area.height);
  return area;
}

// Returns an empty string when the action has no request or the request has no URI.
std::string request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

// On X11 the server time gives the window manager a real timestamp for its focus rules. Elsewhere,
// and when the window is not realized, GDK_CURRENT_TIME is passed.
guint32 user_time(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface && GDK_IS_X11_WINDOW(surface)) return gdk_x11_get_server_time(surface);
#endif
  (void)window;
  return GDK_CURRENT_TIME;
}

// Shown and not minimized: GTK keeps an iconified window visible.
bool on_screen(GtkWidget* widget) {
  GdkWindow* surface = gtk_widget_get_window(widget);
  const bool iconified = surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
  return gtk_widget_get_visible(widget) && !iconified;
}

}  // namespace

std::shared_ptr<DesktopWindow> DesktopWindow::create(DesktopBackend& backend, App& app,
                                                     const WindowOptions& options,
                                                     WebKitWebView* related) {
  assert_main_thread();
  // build uses shared_from_this, so it can run only after the shared_ptr owns the object.
  auto window = std::make_shared<DesktopWindow>(backend, app, options);
  window->build(options, related);
  return window;
}

// A navigation policy exists only when an on_navigation handler was given. Without one,
// decide-policy only records URLs.
DesktopWindow::DesktopWindow(DesktopBackend& backend, App& app, const WindowOptions& options)
    : backend_(backend),
      app_(app),
      label_(options.label),
      maximizable_(options.maximizable),
      on_page_load_(options.on_page_load),
      on_new_window_(options.on_new_window),
      on_web_process_end_(options.on_web_process_end),
      navigation_policy_(options.on_navigation
                             ? std::make_unique<NavigationPolicy>(options.on_navigation)
                             : nullptr) {}

DesktopWindow::~DesktopWindow() {
  // When destroyed() has already run, window_ is empty and there is nothing left to do.
  if (!window_) return;
  // The app went away with the window still up. The theme watch goes to the
  // main thread too: GtkSettings belongs to it. Once the loop has ended, that
  // work is dropped on this thread, which must not touch either: both are
  // left to the end of the process.
  GtkWindow* window = window_.release();
  // Both are released from their owners so the members' destructors touch no GTK object on this
  // thread; the lambda takes over both. It destroys the widget, deletes the watch, then drops the
  // window reference.
  ThemeWatch* watch = theme_watch_.release();
  run_on_main([window, watch] {
    gtk_widget_destroy(GTK_WIDGET(window));
    delete watch;
    g_object_unref(window);
  });
}

void DesktopWindow::build(const WindowOptions& options, WebKitWebView* related) {
  // The window is created for the backend's GtkApplication, and window_ holds it until destroyed()
  // or the destructor releases it.
  window_ = retain(GTK_WINDOW(gtk_application_window_new(backend_.application())));
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, options.title.c_str());
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), options.menu_bar);
  // Requested sizes are truncated to int logical pixels.
  const int width = static_cast<int>(options.inner_size.width);
  const int height = static_cast<int>(options.inner_size.height);
  gtk_window_set_resizable(window, options.resizable);
  set_size_limits(window, options);
  gtk_window_set_decorated(window, options.decorations);
  if (options.background) set_background(window, *options.background);

  // related, when set, is the view of the page that asked for this window, and it is passed on to
  // the new view.
  GtkWidget* view = create_web_view(backend_.web_context(), options, app_.context(), related);
  web_view_ = WEBKIT_WEB_VIEW(view);
  // GTK sizes a window that cannot be resized by its content alone.
  if (options.resizable)
    gtk_window_set_default_size(window, width, height);
  else
    gtk_widget_set_size_request(view, width, height);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  // Signals are connected only after the view exists, since most of them are on web_view_.
  connect_signals();
  watch_web_process();
  watch_events();
  watch_user_activation();
  if (options.devtools) watch_inspector(web_view_);
  watch_devtools_key(window);

  bool placed = false;
  // A saved placement, when restored, turns off centering below. Tracking starts in either case.
  if (auto* keeper = backend_.window_state()) {
    placed = keeper->restore(label_, window, options.resizable);
    keeper->track(label_, window);
  }
  // Where no client places its windows (Wayland), the compositor does; GTK
  // would look for the pointer's monitor to centre on, and a desktop
  // without a seat has no pointer.
  if (options.centered && !placed && window_positions_known())
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Realized but not shown: the window exists for the desktop, unmapped.
  gtk_widget_realize(GTK_WIDGET(window));

  // A popup window gets its page from WebKit. No URL is loaded here, options.visible is not used,
  // and the window is presented on ready-to-show instead.
  if (related) {
    // WebKit loads the request into the view once it is returned, and says
    // when the page is ready to be shown; a script's window.close() closes
    // the window.
    connect_weak(web_view_, "ready-to-show", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                   guarded([&] {
                     if (auto target = weak_target<DesktopWindow>(data))
                       gtk_window_present(target->window_.get());
                   });
                 }),
                 shared_from_this());
    connect_weak(web_view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                   guarded([&] {
                     if (auto target = weak_target<DesktopWindow>(data))
                       gtk_widget_destroy(GTK_WIDGET(target->window_.get()));
                   });
                 }),
                 shared_from_this());
    connect_weak(web_view_, "notify::title",
                 G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                   guarded([&] {
                     const char* title = webkit_web_view_get_title(view);
                     if (auto target = weak_target<DesktopWindow>(data))
                       gtk_window_set_title(target->window_.get(), title ? title : "");
                   });
                 }),
                 shared_from_this());
    gtk_widget_realize(GTK_WIDGET(window));
    return;
  }
  // Embedded content is turned into the app's page URL; any other content is loaded as given.
  requested_url_ = options.content.kind == WebContent::Kind::embedded
                       ? embedded_page_url(options.content.target)
                       : options.content.target;
  // The policy learns the URL before the load starts, so the load is known as the window's own
  // when its navigation is decided.
  if (navigation_policy_) navigation_policy_->expect_own_load(requested_url_);
  webkit_web_view_load_uri(web_view_, requested_url_.c_str());
  if (options.visible) gtk_widget_show(GTK_WIDGET(window));
}

// Builds a hidden window that has this window as its opener, and returns its web view for WebKit
// to load the request into. It returns null when no window could be built, and WebKit then opens
// nothing.
GtkWidget* DesktopWindow::open_requested_window() {
  // A window of the framework's defaults, closable, whose label no access
  // list names: its pages are granted nothing.
  WindowOptions options;
  options.opener = label_;
  options.visible = false;
  // Labels are numbered by the backend. When a build fails because the label already names a
  // window, the loop tries the next number; any other failure ends the loop.
  for (;;) {
    options.label = "new-window-" + std::to_string(backend_.next_window_number());
    auto window = app_.build_window(options);
    if (window) break;
    if (app_.get_window(options.label)) continue;  // the label was taken: the next one
    return nullptr;
  }
  auto opened = backend_.find_window(options.label);
  // The new window is looked up by label again to reach its web view.
  return opened ? GTK_WIDGET(opened->web_view()) : nullptr;
}

void DesktopWindow::connect_signals() {
  auto self = shared_from_this();
  GtkWindow* window = window_.get();
  // The GdkWindow exists only from realize on, so the window-manager functions are set here.
  connect_weak(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                 guarded([&] {
                   auto target = weak_target<DesktopWindow>(data);
                   // GDK_FUNC_ALL with other bits set turns those off.
                   if (target && !target->maximizable_)
                     gdk_window_set_functions(gtk_widget_get_window(widget),
                                              GdkWMFunction(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE));
                 });
               }),
               self);
  // Returning TRUE keeps the window open. It closes when the close handlers allow it, and also
  // when the object is already gone.
  connect_weak(window, "delete-event",
               G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                 return guarded([&] {
                   auto target = weak_target<DesktopWindow>(data);
                   return target && !target->close_requested();
                 });
               }),
               self);
  // destroy reaches the object through the weak reference, so teardown runs only while the object
  // still lives.
  connect_weak(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                 guarded([&] {
                   if (auto target = weak_target<DesktopWindow>(data)) target->destroyed();
                 });
               }),
               self);
  // TRUE tells WebKit the message was handled. A message arriving after the object is gone is left
  // unhandled.
  connect_weak(web_view_, "user-message-received",
               G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer data) {
                 return guarded([&]() -> gboolean {
                   auto target = weak_target<DesktopWindow>(data);
                   return target && receive_page_message(message, target->app_, target->label_,
                                                         target->backend_.command_route());
                 });
               }),
               self);
  // Loads are followed in every window: the load state is asked of any.
  {
    connect_weak(web_view_, "decide-policy",
                 G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                   return guarded([&]() -> gboolean {
                     auto target = weak_target<DesktopWindow>(data);
                     if (!target) return FALSE;
                     // The navigation's URL is recorded before the policy decides, so the next
                     // load start can report where it is going.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
                       target->navigation_url_ =
                           request_uri(webkit_navigation_policy_decision_get_navigation_action(
                               WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
                     // Without a handler only watched: the web view decides.
                     return target->navigation_policy_ &&
                            target->navigation_policy_->decide(decision, type);
                   });
                 }),
                 self);
    connect_weak(web_view_, "load-changed",
                 G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent load, gpointer data) {
                   guarded([&] {
                     if (auto target = weak_target<DesktopWindow>(data))
                       target->page_load_changed(view, load);
                   });
                 }),
                 self);
    // Returning TRUE suppresses WebKit's default error page. Here it is TRUE only when
    // show_error_page put up a page of its own.
    connect_weak(web_view_, "load-failed",
                 G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent, const char* uri,
                                GError* error, gpointer data) -> gboolean {
                   bool shown = false;
                   guarded([&] {
                     auto target = weak_target<DesktopWindow>(data);
                     if (target) {
                       target->failed_url_ = uri ? uri : "";
                       target->load_gave_way_ = load_gave_way(error);
                       // A load that gave way to another is not counted as failed, and its finish
                       // is swallowed in page_load_changed.
                       if (!target->load_gave_way_) target->load_failed_ = true;
                     }
                     // The error page is shown even when the object is gone; only the state update
                     // needs the target.
                     shown = show_error_page(view, uri, error);
                     if (shown && target) target->error_page_ = ErrorPageLoad::requested;
                   });
                   return shown;
                 }),
                 self);
  }
  // An allowed request opens in a window of its own; a denied one, and every
  // request of a window without a handler, opens nothing.
  if (on_new_window_)
    connect_weak(web_view_, "create",
                 G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action,
                                gpointer data) -> GtkWidget* {
                   // The conditions are checked in order, so the activation is used up only when
                   // the handler allowed the request and it came from the top document. A refused
                   // request leaves the activation for a later one.
                   GtkWidget* opened = nullptr;
                   guarded([&] {
                     auto target = weak_target<DesktopWindow>(data);
                     // As browsers let popups through: one per user action, and
                     // none for a frame of another origin.
                     if (target &&
                         target->on_new_window_(request_uri(action)) == NewWindowResponse::allow &&
                         requested_by_top_document(target->web_view_, action) &&
                         target->take_user_activation())
                       opened = target->open_requested_window();
                   });
                   return opened;
                 }),
                 self);
}

// Keeps the load flags and reports started and finished to on_page_load_. Example: a load fails
// after committing. load-failed records failed_url_ and sets the error page to requested. The
// failed load's FINISHED reports finished with failed_url_. The error page's STARTED then moves
// the state to loading, its COMMITTED is swallowed, and its FINISHED returns the state to none
// without reporting anything.
void DesktopWindow::page_load_changed(WebKitWebView* view, WebKitLoadEvent load) {
  // Every start clears the web-process-ended mark, the error page's start included.
  if (load == WEBKIT_LOAD_STARTED) web_process_ended_ = false;
  // The error page stands in for the load that failed, which has already
  // reported its start and its end: its own load reports nothing.
  if (load == WEBKIT_LOAD_STARTED && error_page_ == ErrorPageLoad::requested) {
    error_page_ = ErrorPageLoad::loading;
    return;
  }
  // While the error page loads, its commit and finish reach neither the flags nor the handler.
  if (error_page_ == ErrorPageLoad::loading && load != WEBKIT_LOAD_STARTED) {
    if (load == WEBKIT_LOAD_FINISHED) error_page_ = ErrorPageLoad::none;
    return;
  }
  // A real start resets every per-load flag, so page_load_state describes only the current load.
  if (load == WEBKIT_LOAD_STARTED) {
    error_page_ = ErrorPageLoad::none;
    failed_url_.reset();
    load_gave_way_ = false;
    load_committed_ = false;
    load_failed_ = false;
    load_finished_ = false;
    if (!on_page_load_) return;
    // The load that starts is the navigation just decided on: for a page's
    // own navigation the web view still names the page being left.
    std::string started = std::exchange(navigation_url_, {});
    // navigation_url_ is cleared as it is read, so a stale URL is never reported for a later start
    // that had no navigation decision. The view's URI is used when none was recorded.
    const char* uri = webkit_web_view_get_uri(view);
    if (started.empty() && uri) started = uri;
    on_page_load_(PageLoadEvent::started, started);
  } else if (load == WEBKIT_LOAD_COMMITTED) {
    load_committed_ = true;
    if (navigation_policy_) {
      const char* uri = webkit_web_view_get_uri(view);
      navigation_policy_->committed(uri ? uri : "");
    }
  } else if (load == WEBKIT_LOAD_FINISHED) {
    // Nothing loaded: a page that is still on its way took its place.
    if (std::exchange(load_gave_way_, false)) return;
    load_finished_ = true;
    if (!on_page_load_) return;
    // A failed load reports the URL that failed rather than the view's current URI.
    const char* uri = webkit_web_view_get_uri(view);
    on_page_load_(PageLoadEvent::finished,
                  failed_url_ ? *failed_url_ : std::string(uri ? uri : ""));
  }
}

// The flags are read on the main thread, where they are written. A destroyed window gives an
// error.
Result<PageLoadState> DesktopWindow::page_load_state() {
  return on_main<PageLoadState>([&](GtkWindow*) -> Result<PageLoadState> {
    return PageLoadState{load_committed_, load_failed_, load_finished_};
  });
}

void DesktopWindow::watch_events() {
  // The watches hold the window weakly, so they do not keep it alive; events after it is gone are
  // dropped.
  std::weak_ptr<DesktopWindow> weak = shared_from_this();
  theme_watch_ = std::make_unique<ThemeWatch>([weak](Theme theme) {
    if (auto self = weak.lock()) self->events_.dispatch(ThemeChanged{theme});
  });
  // The web view keeps its own drag-and-drop: pages see the drop as well.
  watch_file_drags(GTK_WIDGET(web_view_), [weak](const FileDrag& drag) {
    if (auto self = weak.lock()) self->events_.dispatch(drag);
  });
}

// The answer comes from the registered window-event handlers through events_.
bool DesktopWindow::close_requested() { return events_.close_allowed(); }

void DesktopWindow::on_window_event(WindowEventHandler handler) { events_.add(std::move(handler)); }

// Runs from the GTK destroy signal. The theme watch and handlers go first so no event follows.
// Resetting window_ makes later on_main calls fail, and after that the backend and app forget the
// window by label.
void DesktopWindow::destroyed() {
  assert_main_thread();
  theme_watch_.reset();
  // No event comes after this one; what the handlers hold goes with them.
  events_.clear();
  window_.reset();
  web_view_ = nullptr;
  backend_.window_destroyed(*this);
  app_.forget_window(label_);
}

// Runs operation on the main thread through call_on_main and returns its result. operation is
// captured by reference, which relies on call_on_main returning only after the lambda has run.
// self keeps the object alive during the call.
template <class T>
Result<T> DesktopWindow::on_main(std::function<Result<T>(GtkWindow*)> operation) {
  auto self = shared_from_this();
  return call_on_main<T>([&]() -> Result<T> {
    assert_main_thread();
    // Once destroyed() has reset window_, every operation fails with this error, which names the
    // label.
    if (!self->window_) return Error{"the window `" + self->label_ + "` has been destroyed"};
    return operation(self->window_.get());
  });
}

// Adapts a void operation to on_main, returning ok() when the window still exists.
Result<void> DesktopWindow::act(std::function<void(GtkWindow*)> operation) {
  return on_main<void>([&](GtkWindow* window) -> Result<void> {
    operation(window);
    return ok();
  });
}

Result<void> DesktopWindow::show() {
  return act([](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

Result<void> DesktopWindow::hide() {
  return act([](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

Result<void> DesktopWindow::set_focus() {
  // A hidden window has nothing to focus; showing it is show()'s business.
  return act([](GtkWindow* window) {
    if (gtk_widget_get_visible(GTK_WIDGET(window)))
      gtk_window_present_with_time(window, user_time(window));
  });
}

Result<void> DesktopWindow::unminimize() {
  return act([](GtkWindow* window) { gtk_window_deiconify(window); });
}

// The monitor is the window's own, else the primary, else the first; with none, the window is not
// moved. Example: a workarea at x = 0 and 1920 wide with an 800-wide outer frame gives x = 0 +
// (1920 − 800) / 2 = 560. A window larger than the workarea gets a negative offset.
Result<void> DesktopWindow::center() {
  return act([](GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    GdkRectangle outer = outer_rectangle(window);
    gtk_window_move(window, area.x + (area.width - outer.width) / 2,
                    area.y + (area.height - outer.height) / 2);
  });
}

Result<void> DesktopWindow::close() {
  return act([](GtkWindow* window) { gtk_window_close(window); });
}

Result<void> DesktopWindow::destroy() {
  return act([](GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); });
}

Result<bool> DesktopWindow::is_visible() {
  return on_main<bool>(
      [](GtkWindow* window) -> Result<bool> { return on_screen(GTK_WIDGET(window)); });
}

// Logical pixels are multiplied by the integer scale factor; for example, x = 100 at scale 2 gives
// 200. Desktops that keep positions from clients give an error instead.
Result<PhysicalPosition> DesktopWindow::outer_position() {
  return on_main<PhysicalPosition>([](GtkWindow* window) -> Result<PhysicalPosition> {
    if (!window_positions_known()) return Error{"this desktop does not tell window positions"};
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    GdkRectangle outer = outer_rectangle(window);
    return PhysicalPosition{outer.x * scale, outer.y * scale};
  });
}

// Sizes are known on every desktop, so there is no position check here.
Result<PhysicalSize> DesktopWindow::outer_size() {
  return on_main<PhysicalSize>([](GtkWindow* window) -> Result<PhysicalSize> {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    GdkRectangle outer = outer_rectangle(window);
    return PhysicalSize{outer.width * scale, outer.height * scale};
  });
}

// The window argument is unused; this only runs physical_monitors on the main thread, failing once
// the window is destroyed.
Result<std::vector<Monitor>> DesktopWindow::available_monitors() {
  return on_main<std::vector<Monitor>>(
      [](GtkWindow*) -> Result<std::vector<Monitor>> { return physical_monitors(); });
}

Result<std::optional<Monitor>> DesktopWindow::primary_monitor() {
  return on_main<std::optional<Monitor>>([](GtkWindow* window) -> Result<std::optional<Monitor>> {
    GdkMonitor* primary =
        gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window)));
    // No primary monitor is a valid empty answer, not an error.
    if (!primary) return std::optional<Monitor>();
    return std::optional<Monitor>(physical_monitor(primary));
  });
}

Result<PhysicalPosition> DesktopWindow::cursor_position() {
  return on_main<PhysicalPosition>([](GtkWindow* window) -> Result<PhysicalPosition> {
    // On Wayland the pointer is known only over the client's own surfaces.
    if (!window_positions_known()) return Error{"this desktop does not tell the pointer position"};
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Error{"there is no pointer"};
    int x = 0;
    int y = 0;
    // The position is in screen coordinates, in logical pixels, before scaling.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    return PhysicalPosition{x * scale, y * scale};
  });
}

// Gathers the window's state in one main-thread call, in physical pixels. Positions stay unset
// where the desktop does not tell them.
Result<WindowFacts> DesktopWindow::facts() {
  return on_main<WindowFacts>([&](GtkWindow* window) -> Result<WindowFacts> {
    GtkWidget* widget = GTK_WIDGET(window);
    GdkWindow* surface = gtk_widget_get_window(widget);
    const int scale = gtk_widget_get_scale_factor(widget);
    auto physical = [scale](int x, int y, int width, int height) {
      return PhysicalRect{{x * scale, y * scale}, {width * scale, height * scale}};
    };
    WindowFacts facts;
    const char* title = gtk_window_get_title(window);
    facts.title = title ? title : "";
    facts.scale_factor = scale;
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    facts.inner_size = physical(0, 0, width, height).size;
    const GdkRectangle outer = outer_rectangle(window);
    const PhysicalRect outer_area = physical(outer.x, outer.y, outer.width, outer.height);
    facts.outer_size = outer_area.size;
    if (window_positions_known()) {
      facts.outer_position = outer_area.position;
      int x = outer.x;
      int y = outer.y;
      // The inner position is the client area's origin once mapped. Before that, the outer
      // position is used, because there is no frame yet.
      if (surface && gtk_widget_get_mapped(widget)) gdk_window_get_origin(surface, &x, &y);
      facts.inner_position = physical(x, y, 0, 0).position;
    }
    GtkAllocation view;
    gtk_widget_get_allocation(GTK_WIDGET(web_view_), &view);
    facts.web_view = physical(view.x, view.y, view.width, view.height);
    // An unrealized window has no state, so fullscreen, minimized and always-on-top all read
    // false.
    const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
    facts.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    facts.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    facts.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
    facts.maximized = gtk_window_is_maximized(window);
    facts.focused = gtk_window_is_active(window);
    facts.decorated = gtk_window_get_decorated(window);
    facts.resizable = gtk_window_get_resizable(window);
    // The window manager maximizes no window that cannot be resized.
    facts.maximizable = maximizable_ && facts.resizable;
    // Reported true for every window, since nothing here turns minimizing off.
    facts.minimizable = true;
    facts.closable = gtk_window_get_deletable(window);
    facts.visible = on_screen(widget);
    facts.enabled = gtk_widget_is_sensitive(widget);
    GdkMonitor* monitor =
        surface ? gdk_display_get_monitor_at_window(gtk_widget_get_display(widget), surface)
                : nullptr;
    if (monitor) facts.monitor = physical_monitor(monitor);
    return facts;
  });
}

// Unmaximizing is always allowed. Maximizing happens only when the window is both maximizable and
// resizable, and otherwise nothing changes.
Result<void> DesktopWindow::toggle_maximize() {
  return act([this](GtkWindow* window) {
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else if (maximizable_ && gtk_window_get_resizable(window))
      gtk_window_maximize(window);
  });
}

Result<Theme> DesktopWindow::theme() {
  return on_main<Theme>([](GtkWindow*) -> Result<Theme> { return desktop_theme(); });
}

// The script is captured by reference, which holds because on_main waits for the call.
Result<void> DesktopWindow::eval(const std::string& script) {
  return act([&](GtkWindow*) {
    // No cancellable and no callback are passed, so the script's result and any error are not
    // seen.
    webkit_web_view_evaluate_javascript(web_view_, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

// The factor goes straight to WebKit's zoom level; 1.0 is the default.
Result<void> DesktopWindow::set_zoom(double factor) {
  return act([&](GtkWindow*) { webkit_web_view_set_zoom_level(web_view_, factor); });
}

Result<std::string> DesktopWindow::url() {
  return on_main<std::string>([&](GtkWindow*) -> Result<std::string> {
    const char* uri = webkit_web_view_get_uri(web_view_);
    // Before the view has a URI, the requested URL is returned. For a popup window that URL is
    // empty.
    return std::string(uri ? uri : requested_url_);
  });
}

// printing_ is claimed atomically before the main-thread hop, so a second caller fails at once. It
// is cleared when the dialog returns, or here if the window was already gone.
Result<void> DesktopWindow::print() {
  // One print dialog at a time, as browsers show them.
  if (printing_.exchange(true)) return Error{"a print dialog is already open in this window"};
  auto started = act([&](GtkWindow* window) {
    // The dialog runs a loop of its own: start it after this call has
    // answered, so the caller is not held until the dialog closes.
    auto* operation = webkit_print_operation_new(web_view_);
    // The operation keeps its own reference to the window and a heap weak_ptr to this object. Both
    // are released when the operation is finalized.
    g_object_set_data_full(G_OBJECT(operation), "parent", g_object_ref(window), g_object_unref);
    g_object_set_data_full(
        G_OBJECT(operation), "window", new std::weak_ptr<DesktopWindow>(weak_from_this()),
        [](gpointer data) { delete static_cast<std::weak_ptr<DesktopWindow>*>(data); });
    // The idle source takes over the operation's initial reference and unrefs it after running
    // once.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          guarded([&] {
            auto* op = WEBKIT_PRINT_OPERATION(data);
            webkit_print_operation_run_dialog(
                op, GTK_WINDOW(g_object_get_data(G_OBJECT(op), "parent")));
            auto* owner = static_cast<std::weak_ptr<DesktopWindow>*>(
                g_object_get_data(G_OBJECT(op), "window"));
            // The flag is cleared only if the object still lives when the dialog closes.
            if (auto self = owner->lock()) self->printing_ = false;
          });
          return G_SOURCE_REMOVE;
        },
        operation, g_object_unref);
  });
  // The hop failed, so no dialog will clear the flag.
  if (!started) printing_ = false;
  return started;
}

Result<void> DesktopWindow::popup_menu(const Menu& menu) {
  return on_main<void>([&](GtkWindow* window) -> Result<void> {
    // The time of the last button press in the view is passed, so the menu is tied to the click
    // that asked for it; it is zero before any press.
    return popup_at_pointer(window, menu.entries, last_press_time_);
  });
}

Result<void> DesktopWindow::toggle_devtools() {
  return on_main<void>([&](GtkWindow*) -> Result<void> {
    if (!toggle_inspector(web_view_))
      return Error{"the window `" + label_ + "` has no developer tools"};
    return ok();
  });
}

void DesktopWindow::watch_devtools_key(GtkWindow* window) {
  // Ahead of the page, as browsers do: the page never sees the key.
  auto pressed = +[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
    return guarded([&]() -> gboolean {
      constexpr auto MODS = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
      if ((event->state & MODS) != (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return FALSE;
      if (gdk_keyval_to_lower(event->keyval) != GDK_KEY_i) return FALSE;
      auto target = weak_target<DesktopWindow>(data);
      // TRUE only when the inspector was toggled. Otherwise the key goes on to the page.
      return target && target->web_view_ && toggle_inspector(target->web_view_);
    });
  };
  connect_weak(window, "key-press-event", G_CALLBACK(pressed), shared_from_this());
}

// cleared is moved inside the lambda, which runs before act returns.
Result<void> DesktopWindow::clear_browsing_data(ClearedHandler cleared) {
  return act([&](GtkWindow*) { clear_website_data(web_view_, std::move(cleared)); });
}

// No window is involved: the count is sent for the launcher entry named by the application's
// identifier plus ".desktop", even after the window is destroyed.
Result<void> DesktopWindow::set_badge_count(std::optional<std::int64_t> count) {
  // The count belongs to the application's launcher icon, not to a window.
  return set_launcher_count(app_.context().config.identifier + ".desktop", count);
}

// The user time lets the window manager give focus to the handler that opens.
Result<void> DesktopWindow::open_uri(const std::string& uri) {
  return act([&](GtkWindow* window) { launch_default_handler(window, uri, user_time(window)); });
}

// One-shot: the flag is returned and cleared together, so one input event allows at most one popup
// window.
bool DesktopWindow::take_user_activation() { return user_activation_.exchange(false); }

void DesktopWindow::watch_user_activation() {
  // Seen before the web view hands the input to its page, so an activation
  // is counted before any handler of the page can ask to open a URL.
  auto activated = +[](GtkWidget*, GdkEvent* event, gpointer data) -> gboolean {
    guarded([&] {
      const GdkEventType type = gdk_event_get_event_type(event);
      // Only presses and touch starts count; releases and motion do not.
      if (type != GDK_BUTTON_PRESS && type != GDK_KEY_PRESS && type != GDK_TOUCH_BEGIN) return;
      if (auto target = weak_target<DesktopWindow>(data)) {
        target->user_activation_ = true;
        // The press time is kept for popup_menu's grab.
        if (type == GDK_BUTTON_PRESS) target->last_press_time_ = gdk_event_get_time(event);
      }
    });
    // FALSE lets the event go on to the web view and its page.
    return FALSE;
  };
  // The same handler serves all three signals, since it reads the event type itself.
  for (const char* signal : {"button-press-event", "key-press-event", "touch-event"})
    connect_weak(web_view_, signal, G_CALLBACK(activated), shared_from_this());
}

// After destroyed() the view is null, so a late event is dropped.
void DesktopWindow::deliver(const Event& event) {
  assert_main_thread();
  if (web_view_) send_event_to_page(web_view_, event);
}

}  // namespace platform::gtk
