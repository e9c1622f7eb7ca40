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

// A shown window on `page` whose handler answers `answer`, once the page
// has set its cookie and reported.
platform::Window opener_window(const std::string& label, NewWindowResponse answer,
                               const std::shared_ptr<Requests>& requests,
                               const std::string& page = "/opener.html") {
  auto options = page_window(label, server().url(page));
  options.visible = true;
  options.on_new_window = [=](const std::string& url) {
    std::lock_guard lock(requests->mutex);
    requests->seen.push_back({url, std::this_thread::get_id()});
    return answer;
  };
  auto window = build(options);
  EXPECT_TRUE(wait_for_report(label, "opener", 60s));
  // GTK hands a click to a shown view only.
  auto x_window = wait_for_x_window(label);
  EXPECT_TRUE(x_window &&
              wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; }));
  return window;
}

// The page's two requests, a link with a blank target and a script's
// window.open, each after a click in the page when `clicked`.
void request_windows(platform::Window& window, const std::shared_ptr<Requests>& requests,
                     bool clicked) {
  std::size_t asked = requests->size();
  for (const char* request :
       {"document.getElementById('blank').click();", "window.open('/target.html?script');"}) {
    if (clicked) click_page(window.label());
    EXPECT_TRUE(window.eval(request));
    ++asked;
    EXPECT_TRUE(wait_until([&] { return requests->size() == asked; }, 60s)) << requests->size();
  }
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

std::size_t requests_of(const std::string& target) {
  std::size_t count = 0;
  for (const auto& request : target_requests()) count += request.target == target;
  return count;
}

std::vector<std::string> new_windows() {
  std::vector<std::string> labels;
  for (const auto& window : app().windows())
    if (window.label().rfind("new-window-", 0) == 0) labels.push_back(window.label());
  return labels;
}

TEST(NewWindow, TheHandlerSeesEveryRequestOnTheMainThreadAndADenialOpensNothing) {
  serve_pages();
  const std::string label = unique_name("denying");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::deny, requests);
  request_windows(window, requests, true);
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
  request_windows(window, requests, true);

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

// As browsers let popups through: one window per click in the page,
// however often its script asks, and none without one.
TEST(NewWindow, OneClickOpensOneWindowAndAScriptAloneNone) {
  serve_pages();
  const std::string label = unique_name("one-per-click");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::allow, requests);
  // The handler has seen each request by the time the page goes on: what
  // opened then is all that opens.
  request_windows(window, requests, false);
  EXPECT_EQ(new_windows(), std::vector<std::string>{});
  click_page(label);
  ASSERT_TRUE(window.eval("for (let i = 0; i < 5; ++i) window.open('/target.html?burst');"));
  ASSERT_TRUE(wait_until([&] { return requests->size() == 7; }, 60s)) << requests->size();
  ASSERT_TRUE(wait_until([] { return !new_windows().empty(); }, 60s));
  const auto opened = new_windows();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(wait_until([] { return requests_of("/target.html?burst") > 0; }, 60s));
  EXPECT_EQ(requests_of("/target.html?burst"), 1u);
  ASSERT_TRUE(app().get_window(opened[0])->close());
  EXPECT_TRUE(wait_until([&] { return !app().get_window(opened[0]); }));
}

// A frame of another origin inside the page gets no window, even in answer
// to a click; the page itself, clicked again, does.
TEST(NewWindow, AFrameOfAnotherOriginOpensNoWindow) {
  serve_pages();
  std::string frame_url = server().url("/frame-opener.html");
  frame_url.replace(frame_url.find("127.0.0.1"), 9, "localhost");
  server().serve("/framing-opener.html", "text/html",
                 "<!DOCTYPE html><iframe src='" + frame_url +
                     "'></iframe><script>onmessage = () => __DESKTOP__.core.invoke("
                     "'test.report', { opener: true });</script>");
  server().serve("/frame-opener.html", "text/html",
                 "<!DOCTYPE html><script>onmessage = () => window.open('" +
                     server().url("/target.html?frame") +
                     "');\nparent.postMessage('ready', '*');</script>");
  const std::string label = unique_name("framed");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::allow, requests, "/framing-opener.html");
  click_page(label);
  ASSERT_TRUE(window.eval("frames[0].postMessage('open', '*');"));
  ASSERT_TRUE(wait_until([&] { return requests->size() == 1; }, 60s));
  EXPECT_EQ(new_windows(), std::vector<std::string>{});

  click_page(label);
  ASSERT_TRUE(window.eval("window.open('/target.html?own');"));
  ASSERT_TRUE(wait_until([&] { return requests->size() == 2; }, 60s));
  // The window is made once the handler has answered.
  ASSERT_TRUE(wait_until([] { return !new_windows().empty(); }, 60s));
  const auto opened = new_windows();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(wait_until([] { return requests_of("/target.html?own") > 0; }, 60s));
  EXPECT_EQ(requests_of("/target.html?frame"), 0u);
  ASSERT_TRUE(app().get_window(opened[0])->close());
  EXPECT_TRUE(wait_until([&] { return !app().get_window(opened[0]); }));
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
  options.visible = true;
  options.main_frame_scripts = {OWN_SCRIPT};
  options.on_new_window = [](const std::string&) { return NewWindowResponse::allow; };
  auto owner = build(options);
  auto owned = wait_for_report(options.label, "owner", 60s);
  ASSERT_TRUE(owned);
  EXPECT_EQ(owned->args["owner"], "boolean");

  // A window opens in answer to a click in the page only, and GTK hands a
  // click to a shown view only.
  auto x_window = wait_for_x_window(options.label);
  ASSERT_TRUE(x_window &&
              wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; }));
  click_page(options.label);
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
