// A page whose web process ends or stops answering comes back natively.
#include "harness.hpp"
#include "platform/gtk/desktop_window.hpp"
#include "platform/gtk/main_thread.hpp"
#include "widgets.hpp"

namespace gtk_test {
namespace {

using platform::PageLoadEvent;
using platform::PageRecovery;
using platform::WebProcessEnd;

// Collects each web-process end reported to a window together with the recovery chosen. size()
// takes the same mutex as the callback, so wait_until can poll it while new records are still
// arriving.
struct Ends {
  std::mutex mutex;
  std::vector<std::pair<WebProcessEnd, PageRecovery>> seen;
  std::size_t size() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
};

// Must be called before build, since it installs the callback into the options. The callback keeps
// its own shared_ptr, so the record stays alive for as long as the window keeps the callback.
std::shared_ptr<Ends> record_ends(platform::WindowOptions& options) {
  auto ends = std::make_shared<Ends>();
  options.on_web_process_end = [ends](WebProcessEnd end, PageRecovery recovery) {
    std::lock_guard lock(ends->mutex);
    ends->seen.emplace_back(end, recovery);
  };
  return ends;
}

// Scans every request the test server has logged. The tests use a rise in this count as proof that
// the page was really fetched again.
std::size_t requests_for(const std::string& target) {
  std::size_t count = 0;
  for (const auto& request : server().requests()) count += request.target == target;
  return count;
}

// Ends the window's web process as the system would, from outside the page.
void end_web_process(const platform::Window& window) {
  // The terminate call needs the WebKit view, which is reachable only through the GTK desktop
  // implementation. It must run on the GTK main thread. Waiting ensures the end has been requested
  // before the caller starts polling for its effects.
  auto& desktop = dynamic_cast<platform::gtk::DesktopWindow&>(window.impl());
  ASSERT_TRUE(platform::gtk::run_on_main_and_wait(
      [&] { webkit_web_view_terminate_web_process(desktop.web_view()); }));
}

TEST(WebProcess, AnEndReloadsThePageAndASecondWithinAMinuteShowsTheErrorPage) {
  const std::string path = "/ends.html";
  server().serve(path, "text/html", "<title>ends</title><p>ends</p>");
  const std::string url = server().url(path);
  const std::string label = unique_name("ends");
  auto options = page_window(label, url);
  // The page reports its title on each DOMContentLoaded. That is how the error page, which has its
  // own title, is later recognised among the recorded calls.
  options.main_frame_scripts.push_back(
      "addEventListener('DOMContentLoaded', () => "
      "__DESKTOP__.core.invoke('test.report', { document: document.title }))");
  auto loads = PageLoads::record(options);
  auto ends = record_ends(options);
  auto window = build(options);
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, url));
  // One request so far, so a reload shows up as the count reaching two.
  ASSERT_EQ(requests_for(path), 1u);

  end_web_process(window);
  ASSERT_TRUE(wait_until([&] { return requests_for(path) == 2; })) << "reloaded";
  // The first load's events plus the reload's make four, and the last of them must be the reload
  // finishing at the same URL.
  ASSERT_TRUE(wait_until([&] { return loads->loads().size() == 4; }));
  EXPECT_EQ(loads->loads()[3].event, PageLoadEvent::finished);
  EXPECT_EQ(loads->loads()[3].url, url);
  EXPECT_EQ(window.url().value(), url);

  // This second end comes well within a minute of the first, which selects the error page rather
  // than another reload.
  end_web_process(window);
  ASSERT_TRUE(wait_until([&] { return ends->size() == 2; }));
  {
    std::lock_guard lock(ends->mutex);
    EXPECT_EQ(ends->seen[0], std::pair(WebProcessEnd::terminated_by_api, PageRecovery::reload));
    EXPECT_EQ(ends->seen[1], std::pair(WebProcessEnd::terminated_by_api, PageRecovery::error_page));
  }
  // The error page keeps the page's address; its own load reports nothing.
  ASSERT_TRUE(wait_until([&] {
    for (const auto& call : recorded_calls())
      if (call.window_label == label &&
          call.args.value("document", "") == "This page stopped working and was not reloaded")
        return true;
    return false;
  })) << "the error page shows";
  // Still two requests and four load events: the error page neither fetched the page again nor
  // reported a load of its own.
  EXPECT_EQ(requests_for(path), 2u);
  EXPECT_EQ(loads->loads().size(), 4u);
  EXPECT_EQ(window.url().value(), url);
}

TEST(WebProcess, AScriptAPageDoesNotAnswerGivesWayToTheNativeNavigation) {
  // Its script never yields once it has said so.
  const std::string path = "/loops.html";
  server().serve(path, "text/html",
                 "<script>addEventListener('load', () => setTimeout(() => {"
                 "__DESKTOP__.core.invoke('test.report', { looping: true }).then(() => {"
                 "for (;;) {} }) }, 0))</script><p>loops</p>");
  const std::string url = server().url(path);
  const std::string label = unique_name("loops");
  auto options = page_window(label, url);
  auto loads = PageLoads::record(options);
  auto ends = record_ends(options);
  auto window = build(options);
  // The report is sent just before the endless loop starts, so once it arrives the page's script
  // no longer answers.
  ASSERT_TRUE(wait_for_report(label, "looping", 60s));
  // From now on the same path serves a page without the loop, so the reload does not hang again.
  server().serve(path, "text/html", "<p>calm</p>");

  // The stuck script cannot run the reload, so eval_or_navigate has to fall back to the native
  // reload. That fallback is seen as the second request.
  ASSERT_TRUE(
      window.eval_or_navigate("window.location.reload()", platform::NativeNavigation::reload()));
  EXPECT_TRUE(wait_until([&] { return requests_for(path) == 2; }, 30s)) << "a fresh page";
  ASSERT_TRUE(wait_until([&] { return loads->loads().size() == 4; }, 30s));
  // on_web_process_end must stay silent through this fallback.
  EXPECT_EQ(ends->size(), 0u) << "ended on purpose, not recovered";

  // A page that answers runs the script itself.
  server().serve("/answers.html", "text/html", "<p>answers</p>");
  const std::string answers = server().url("/answers.html");
  // Now the page answers, so the script's replace runs and the fallback URL is never requested.
  ASSERT_TRUE(
      window.eval_or_navigate("window.location.replace('" + answers + "')",
                              platform::NativeNavigation::load(server().url("/never-asked.html"))));
  EXPECT_TRUE(loads->wait_for(PageLoadEvent::finished, answers, 30s));
  EXPECT_EQ(requests_for("/never-asked.html"), 0u);
}

TEST(WebProcess, AWindowThePageOpenedComesBackToo) {
  server().serve("/opens.html", "text/html",
                 "<script>__DESKTOP__.core.invoke('test.report', { opener: true })</script>");
  server().serve("/opened.html", "text/html", "<title>Opened page</title><p>opened</p>");
  const std::string label = unique_name("opens");
  auto options = page_window(label, server().url("/opens.html"));
  // Shown, because GTK hands the synthetic click only to a mapped view. window.open needs the user
  // activation that click gives.
  options.visible = true;
  options.on_new_window = [](const std::string&) { return platform::NewWindowResponse::allow; };
  auto window = build(options);
  ASSERT_TRUE(wait_for_report(label, "opener", 60s));
  // A page opens a window in answer to a click, which GTK hands to a shown view.
  auto x_window = wait_for_x_window(label);
  ASSERT_TRUE(x_window &&
              wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; }));
  click_page(label);
  ASSERT_TRUE(window.eval("window.open('/opened.html')"));
  ASSERT_TRUE(wait_until([] { return requests_for("/opened.html") == 1; }, 60s));
  // The test expects the first window a page opens to be labelled new-window-1.
  ASSERT_TRUE(wait_until([] { return app().get_window("new-window-1").has_value(); }));
  auto opened = *app().get_window("new-window-1");
  ASSERT_TRUE(wait_until([&] {
    auto state = opened.page_load_state();
    return state && state->finished;
  }));

  // Ending the opened window's own web process reloads it as well: a second request, at the same
  // address.
  end_web_process(opened);
  EXPECT_TRUE(wait_until([] { return requests_for("/opened.html") == 2; }, 30s)) << "reloaded";
  EXPECT_EQ(opened.url().value(), server().url("/opened.html"));
}

}  // namespace
}  // namespace gtk_test
