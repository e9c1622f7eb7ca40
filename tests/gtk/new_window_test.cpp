// Requests of a page for a new window.
#include <webkit2/webkit2.h>

#include <atomic>
#include <set>

#include "harness.hpp"
#include "platform/gtk/main_thread.hpp"
#include "tests/common/loopback.hpp"
#include "widgets.hpp"

namespace gtk_test {
namespace {

using platform::NewWindowResponse;

struct Requests {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> seen;
  std::size_t size() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
};

// A window on the opener page whose handler answers `answer`, once the page
// has set its cookie and reported.
platform::Window opener_window(const std::string& label, NewWindowResponse answer,
                               const std::shared_ptr<Requests>& requests) {
  auto options = page_window(label, server().url("/opener.html"));
  options.on_new_window = [=](const std::string& url) {
    std::lock_guard lock(requests->mutex);
    requests->seen.push_back({url, std::this_thread::get_id()});
    return answer;
  };
  auto window = build(options);
  EXPECT_TRUE(wait_for_report(label, "opener", 60s));
  EXPECT_TRUE(
      window.eval("document.getElementById('blank').click();"
                  "window.open('/target.html?script');"));
  EXPECT_TRUE(wait_until([&] { return requests->size() == 2; }, 60s)) << requests->size();
  return window;
}

void serve_pages() {
  server().serve("/opener.html", "text/html", R"html(<!DOCTYPE html>
<a id="blank" href="/target.html?link" target="_blank">link</a>
<script>
document.cookie = 'session=opener; path=/';
__DESKTOP__.core.invoke('test.report', { opener: true });
</script>)html");
  server().serve("/target.html", "text/html",
                 "<!DOCTYPE html><title>Opened target</title><p>target</p>");
}

std::vector<test_common::HttpServer::Request> target_requests() {
  std::vector<test_common::HttpServer::Request> found;
  for (const auto& request : server().requests())
    if (request.target.rfind("/target.html", 0) == 0) found.push_back(request);
  return found;
}

TEST(NewWindow, TheHandlerSeesEveryRequestOnTheMainThreadAndADenialOpensNothing) {
  serve_pages();
  const std::string label = unique_name("denying");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::deny, requests);
  std::lock_guard lock(requests->mutex);
  std::set<std::string> urls;
  for (const auto& [url, thread] : requests->seen) {
    urls.insert(url);
    EXPECT_EQ(thread, main_thread());
  }
  EXPECT_EQ(urls, (std::set<std::string>{server().url("/target.html?link"),
                                         server().url("/target.html?script")}));
  EXPECT_EQ(window.url().value(), server().url("/opener.html"));
  EXPECT_FALSE(app().get_window("new-window-1"));
  EXPECT_TRUE(target_requests().empty());
}

TEST(NewWindow, AnAllowedRequestOpensAWindowOfItsOwnInTheSameSession) {
  serve_pages();
  const std::string label = unique_name("allowing");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::allow, requests);

  // One window per request, each a window of the app with the page loaded
  // and the opener's cookie sent along.
  ASSERT_TRUE(wait_until([] { return target_requests().size() == 2; }, 60s));
  std::set<std::string> paths;
  for (const auto& request : target_requests()) {
    paths.insert(request.target);
    auto cookie = request.headers.find("cookie");
    ASSERT_NE(cookie, request.headers.end()) << request.target;
    EXPECT_EQ(cookie->second, "session=opener");
  }
  EXPECT_EQ(paths, (std::set<std::string>{"/target.html?link", "/target.html?script"}));
  for (const char* opened : {"new-window-1", "new-window-2"}) {
    SCOPED_TRACE(opened);
    ASSERT_TRUE(wait_until([&] { return app().get_window(opened).has_value(); }));
    auto popup = *app().get_window(opened);
    EXPECT_TRUE(wait_until([&] {
      auto shown = popup.is_visible();
      return shown && *shown;
    }));
  }
  EXPECT_EQ(window.url().value(), server().url("/opener.html"));

  // Shown at the default size under the page's title, and closable.
  auto x_window = wait_for_x_window("Opened target");
  ASSERT_TRUE(x_window);
  auto facts = wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; });
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 800);
  EXPECT_EQ(facts->height, 600);
  for (const char* opened : {"new-window-1", "new-window-2"}) {
    ASSERT_TRUE(app().get_window(opened)->close());
    EXPECT_TRUE(wait_until([&] { return !app().get_window(opened); })) << opened;
  }
}

// As the shell's page script does in its window: it marks the page, answers
// confirm() itself and keeps the web view's context menu away.
constexpr char OWN_SCRIPT[] = R"js(window.__OWN_SCRIPT__ = true;
window.confirm = function () { return Promise.reject('not allowed'); };
addEventListener('contextmenu', function (event) { event.preventDefault(); }, true);)js";

constexpr char POPUP_TITLE[] = "Popup of the owner";

// What WebKit itself would show over a view: its dialogs and context menu.
struct WebKitOwnUi {
  std::atomic<int> confirms{0};
  std::atomic<int> context_menus{0};

  void watch(WebKitWebView* view) {
    g_signal_connect(
        view, "script-dialog",
        G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) -> gboolean {
          if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM)
            return FALSE;
          ++static_cast<WebKitOwnUi*>(data)->confirms;
          webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
          return TRUE;
        }),
        this);
    // Handled here: nothing pops up, but WebKit was about to show its menu.
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer data) -> gboolean {
                       ++static_cast<WebKitOwnUi*>(data)->context_menus;
                       return TRUE;
                     }),
                     this);
  }
};

TEST(NewWindow, APopupRunsNoneOfItsOpenersOwnScriptsAndKeepsWebKitsDialogsAndMenu) {
  server().serve("/owner.html", "text/html", R"html(<!DOCTYPE html>
<a id="blank" href="/popup.html" target="_blank">popup</a>
<script>__DESKTOP__.core.invoke('test.report', { owner: typeof window.__OWN_SCRIPT__ });</script>)html");
  server().serve("/popup.html", "text/html",
                 std::string(R"html(<!DOCTYPE html><title>)html") + POPUP_TITLE + R"html(</title>
<body style="margin: 0; height: 100vh">
<script>
addEventListener('contextmenu', function (event) {
  __DESKTOP__.core.invoke('test.report', { right_click: true });
});
__DESKTOP__.core.invoke('test.report', { popup: typeof window.__OWN_SCRIPT__ });
</script>)html");
  auto options = page_window(unique_name("owner"), server().url("/owner.html"));
  options.main_frame_scripts = {OWN_SCRIPT};
  options.on_new_window = [](const std::string&) { return NewWindowResponse::allow; };
  auto owner = build(options);
  auto owned = wait_for_report(options.label, "owner", 60s);
  ASSERT_TRUE(owned);
  EXPECT_EQ(owned->args["owner"], "boolean");

  ASSERT_TRUE(owner.eval("document.getElementById('blank').click();"));
  std::optional<RecordedCall> opened;
  ASSERT_TRUE(wait_until(
      [&] {
        for (auto& call : recorded_calls())
          if (call.args.contains("popup")) opened = call;
        return opened.has_value();
      },
      60s));
  EXPECT_EQ(opened->args["popup"], "undefined");
  auto popup = *app().get_window(opened->window_label);
  ASSERT_TRUE(wait_until([&] {
    auto shown = popup.is_visible();
    return shown && *shown;
  }));
  ASSERT_TRUE(wait_for_x_window(POPUP_TITLE));

  WebKitOwnUi own_ui;
  platform::gtk::run_on_main_and_wait([&] {
    own_ui.watch(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(gtk_window_titled(POPUP_TITLE)))));
  });
  // WebKit's own dialog asks, and its answer is the page's.
  ASSERT_TRUE(popup.eval(
      "__DESKTOP__.core.invoke('test.report', { confirmed: confirm('Discard the draft?') });"));
  auto confirmed = wait_for_report(opened->window_label, "confirmed");
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->args["confirmed"], true);
  EXPECT_EQ(own_ui.confirms.load(), 1);

  // A right click reaches the page and then WebKit's own menu.
  auto now = server_time();
  ASSERT_TRUE(now);
  right_button(POPUP_TITLE, GDK_BUTTON_PRESS, *now);
  right_button(POPUP_TITLE, GDK_BUTTON_RELEASE, *now + 100);
  ASSERT_TRUE(wait_for_report(opened->window_label, "right_click"));
  EXPECT_TRUE(wait_until([&] { return own_ui.context_menus.load() > 0; }, 10s));

  platform::gtk::run_on_main_and_wait([&] {
    g_signal_handlers_disconnect_by_data(gtk_bin_get_child(GTK_BIN(gtk_window_titled(POPUP_TITLE))),
                                         &own_ui);
  });
  ASSERT_TRUE(popup.close());
  EXPECT_TRUE(wait_until([&] { return !app().get_window(opened->window_label); }));
  (void)owner.destroy();
}

}  // namespace
}  // namespace gtk_test
