/*
 * Recovers a desktop window's page when its web process ends or stops answering. When WebKit
 * reports the process gone, the window asks its recovery policy whether to reload or to show an
 * error page. A call that needs the page runs its script under a timer, and if no answer comes in
 * time the window ends the process itself and carries out the fallback navigation natively. The
 * ending_on_purpose_ flag tells the termination signal that this causes apart from a real end, and
 * web_process_ended_ keeps a process that is already gone from being terminated again.
 */
#include "platform/gtk/web_process_recovery.hpp"

#include <memory>
#include <utility>

#include "platform/gtk/desktop_backend.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "platform/gtk/error_page.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {
namespace {

// Shown in place of the page when the recovery policy decides against another reload.
constexpr char ENDED_PROCESS_MESSAGE[] = "This page stopped working and was not reloaded";

// Shared by the script's answer and its timer: whichever comes first settles it.
struct ScriptWatch {
  // Set by whichever of the timer and the answer runs first; the other then sees it set and does
  // nothing.
  bool settled = false;
  // Source id of the patience timer, zeroed once it has fired or been removed so the answer never
  // removes a finished source.
  guint timer = 0;
  std::function<void()> unanswered;
};
using ScriptWatchRef = std::shared_ptr<ScriptWatch>;

}  // namespace

// Any reason other than the memory limit or an API request, a crash included, maps to crashed.
WebProcessEnd web_process_end(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return WebProcessEnd::exceeded_memory_limit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return WebProcessEnd::terminated_by_api;
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
  }
  return WebProcessEnd::crashed;
}

void navigate_natively(WebKitWebView* view, const NativeNavigation& navigation,
                       const std::string& first_url) {
  if (navigation.kind == NativeNavigation::Kind::load) {
    webkit_web_view_load_uri(view, navigation.url.c_str());
    return;
  }
  // A reload needs a page in the history; before the first one commits the
  // address under way is the page.
  if (!webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view))) {
    const char* uri = webkit_web_view_get_uri(view);
    // An empty URI counts as none and falls back to first_url; if both are empty, nothing is
    // loaded.
    const std::string address = uri && *uri ? uri : first_url;
    if (!address.empty()) webkit_web_view_load_uri(view, address.c_str());
  } else if (navigation.kind == NativeNavigation::Kind::reload_bypassing_cache) {
    webkit_web_view_reload_bypass_cache(view);
  } else {
    webkit_web_view_reload(view);
  }
}

void evaluate_watched(WebKitWebView* view, const std::string& script,
                      std::function<void()> unanswered) {
  // The watch has two heap references besides this one: the timer's, freed by its destroy notify,
  // and the answer callback's, freed when that callback runs. So it lives until the last side is
  // done.
  auto watch = std::make_shared<ScriptWatch>();
  watch->unanswered = std::move(unanswered);
  watch->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(SCRIPT_ANSWER_PATIENCE.count()),
      [](gpointer data) -> gboolean {
        guarded([&] {
          auto& watch = *static_cast<ScriptWatchRef*>(data);
          // Zeroed so that a later answer does not try to remove this source.
          watch->timer = 0;
          if (std::exchange(watch->settled, true)) return;
          // Taken out first: what it does may end the page, and with it the
          // script's own answer.
          auto unanswered = std::move(watch->unanswered);
          unanswered();
        });
        // The timer fires once; its destroy notify then deletes the timer's reference.
        return G_SOURCE_REMOVE;
      },
      new ScriptWatchRef(watch), [](gpointer data) { delete static_cast<ScriptWatchRef*>(data); });
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the callback's reference so it is released on every path, even when guarded
        // catches.
        std::unique_ptr<ScriptWatchRef> watch(static_cast<ScriptWatchRef*>(data));
        guarded([&] {
          // An error is an answer too: the page ran the script, or refused it.
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          // The value itself is unused; only the fact that an answer arrived counts.
          if (value) g_object_unref(value);
          GErrorPtr owned(error);
          if (std::exchange((*watch)->settled, true)) return;
          // The answer came first: cancelling the timer runs its destroy notify, which drops the
          // timer's reference.
          if (const guint timer = std::exchange((*watch)->timer, 0)) g_source_remove(timer);
        });
      },
      new ScriptWatchRef(watch));
}

void show_ended_process_page(WebKitWebView* view, const char* uri) {
  show_message_page(view, uri, ENDED_PROCESS_MESSAGE);
}

void DesktopWindow::watch_web_process() {
  connect_weak(
      web_view_, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        guarded([&] {
          // The window is held weakly, so a signal that arrives after the window is gone does
          // nothing.
          if (auto target = weak_target<DesktopWindow>(data))
            target->web_process_terminated(reason);
        });
      }),
      shared_from_this());
}

void DesktopWindow::web_process_terminated(WebKitWebProcessTerminationReason reason) {
  // Ended by our own fallback, which navigates on its own.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && std::exchange(ending_on_purpose_, false))
    return;
  // Once this is set, a later eval_or_navigate goes straight to the fallback instead of
  // terminating a process that no longer exists.
  web_process_ended_ = true;
  // The policy is given the current time and answers either reload or the error page.
  const PageRecovery recovery = recovery_.ended(backend_.runtime().now());
  if (on_web_process_end_) on_web_process_end_(web_process_end(reason), recovery);
  // Checked only after the handler runs, because the handler may have destroyed the view.
  if (!web_view_) return;  // the handler closed the window
  if (recovery == PageRecovery::reload) {
    navigate_natively(web_view_, NativeNavigation::reload(), requested_url_);
    return;
  }
  const char* uri = webkit_web_view_get_uri(web_view_);
  // The ended page's address, or the requested URL when the view has none, is what a reload from
  // the error page asks for again.
  show_ended_process_page(web_view_, uri && *uri ? uri : requested_url_.c_str());
  error_page_ = ErrorPageLoad::requested;
}

void DesktopWindow::navigate_past_page(const NativeNavigation& fallback) {
  if (!web_process_ended_) {
    // Set before terminating, so that the resulting TERMINATED_BY_API signal is ignored and the
    // fallback below does the navigating.
    ending_on_purpose_ = true;
    webkit_web_view_terminate_web_process(web_view_);
  }
  navigate_natively(web_view_, fallback, requested_url_);
}

Result<void> DesktopWindow::eval_or_navigate(const std::string& script,
                                             const NativeNavigation& fallback) {
  return act([&](GtkWindow*) {
    // With the process gone or already unresponsive, no script can answer, so the fallback runs at
    // once.
    if (web_process_ended_ || !webkit_web_view_get_is_web_process_responsive(web_view_))
      return navigate_past_page(fallback);
    std::weak_ptr<DesktopWindow> weak = shared_from_this();
    evaluate_watched(web_view_, script, [weak, fallback] {
      // The window is held weakly and web_view_ is checked, so a window closed during the wait is
      // left alone.
      if (auto self = weak.lock(); self && self->web_view_) self->navigate_past_page(fallback);
    });
  });
}

}  // namespace platform::gtk
