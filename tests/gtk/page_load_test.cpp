// Page-load events, the user agent, and work between threads.
#include "harness.hpp"
#include "platform/gtk/main_thread.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::PageLoadEvent;

// The URL keeps a query and a fragment, and both the started event and `window.url()` must give it
// back unchanged. One plain load yields exactly two events, started then finished, and each must
// arrive on the main thread.
TEST(PageLoad, StartedThenFinishedWithTheUrlOnTheMainThread) {
  server().serve("/loaded.html", "text/html", "<p>loaded</p>");
  const std::string url = server().url("/loaded.html?x=1#part");
  auto options = page_window("loads", url);
  // The recorder is set up from the options before `build` takes them, so the first started event
  // of the window can be on record.
  auto loads = PageLoads::record(options);
  auto window = build(options);
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, url));
  auto seen = loads->loads();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, PageLoadEvent::started);
  EXPECT_EQ(seen[0].url, url);
  EXPECT_EQ(seen[1].event, PageLoadEvent::finished);
  for (const auto& load : seen) EXPECT_EQ(load.thread, main_thread());
  EXPECT_EQ(window.url().value(), url);
}

// Every document of the window reports its title once it is parsed: the
// error page too, whose own load reports no page-load event.
void report_documents(platform::WindowOptions& options) {
  // Because the script is one of the main-frame scripts, each main-frame document sends a
  // `document` report once parsed. `wait_for_report(label, "document")` keys on that report.
  options.main_frame_scripts.push_back(
      "addEventListener('DOMContentLoaded', () => "
      "__DESKTOP__.core.invoke('test.report', { document: document.title }))");
}

// Nothing listens on the closed port, so the connection is refused. The load is expected to end
// with `failed` set, after one started/finished pair.
TEST(PageLoad, AFailedLoadFinishesOnceAndItsErrorPageReportsNothing) {
  const std::string url =
      "http://127.0.0.1:" + std::to_string(test_common::closed_port()) + "/nothing";
  const std::string label = unique_name("refused");
  auto options = page_window(label, url);
  report_documents(options);
  auto loads = PageLoads::record(options);
  auto window = build(options);
  // The wait is for the error page's report, not for a finished event, since the error page's own
  // load reports no page-load event.
  ASSERT_TRUE(wait_for_report(label, "document", 60s)) << "the error page shows";
  const auto state = window.page_load_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->failed);

  // A later load: every event of the error page would have come before it.
  server().serve("/after.html", "text/html", "<p>after</p>");
  const std::string after = server().url("/after.html");
  // The finished event of `after` marks the point to check. Events are recorded in order, so any
  // event of the error page would sit before it and push the count past four.
  ASSERT_TRUE(window.eval("window.location.replace('" + after + "')"));
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, after));
  const auto seen = loads->loads();
  ASSERT_EQ(seen.size(), 4u);
  // Odd indexes must be finished and even ones started: 0 started and 1 finished for `url`, then 2
  // started and 3 finished for `after`.
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i].event, i % 2 ? PageLoadEvent::finished : PageLoadEvent::started) << i;
  EXPECT_EQ(seen[0].url, url);
  EXPECT_EQ(seen[1].url, url);
  EXPECT_EQ(seen[3].url, after);
  // After the second load, the state reflects it: committed and not failed, so the earlier failure
  // no longer shows.
  const auto loaded = window.page_load_state();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->committed);
  EXPECT_FALSE(loaded->failed);
}

TEST(PageLoad, ADocumentThatArrivedIsCommittedWhileAnImageStillLoads) {
  // The image's server never answers: the load never finishes.
  const test_common::Listener never_answers(AF_INET, 8);
  const std::string image =
      "http://" + test_common::loopback_target(AF_INET, never_answers.port) + "/never.png";
  server().serve("/slow-image.html", "text/html", "<p>text</p><img src=\"" + image + "\">");

  const std::string label = unique_name("slow-image");
  auto options = page_window(label, server().url("/slow-image.html"));
  report_documents(options);
  auto loads = PageLoads::record(options);
  auto window = build(options);
  // A finished event never comes here, so the parsed document's report is what shows the document
  // arrived.
  ASSERT_TRUE(wait_for_report(label, "document", 60s));
  const auto state = window.page_load_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->committed);
  EXPECT_FALSE(state->failed);
  EXPECT_FALSE(state->finished);
  // Only the started event is recorded: the page committed, but the hanging image keeps its load
  // from finishing.
  EXPECT_EQ(loads->loads().size(), 1u) << "started, not finished";
}

// A refused image must not mark the page as failed. Its load still finishes, as the finished event
// and `state->finished` show.
TEST(PageLoad, ADocumentWhoseImageFailedHasFinishedWithoutFailing) {
  // As when the server went away after the document: its image is refused.
  const std::string image =
      "http://127.0.0.1:" + std::to_string(test_common::closed_port()) + "/gone.png";
  server().serve("/image-gone.html", "text/html", "<p>text</p><img src=\"" + image + "\">");
  const std::string url = server().url("/image-gone.html");
  auto options = page_window(unique_name("image-gone"), url);
  auto loads = PageLoads::record(options);
  auto window = build(options);
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, url, 60s));
  const auto state = window.page_load_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->committed);
  EXPECT_FALSE(state->failed);
  EXPECT_TRUE(state->finished);
}

TEST(PageLoad, AReloadFromTheErrorPageAsksForTheFailedPageAgain) {
  // The port is closed for the first load. `later` then binds that same port, so a reload reaches
  // a live server at the URL that failed.
  const std::uint16_t port = test_common::closed_port();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/later.html";
  const std::string label = unique_name("reload-after-error");
  auto options = page_window(label, url);
  report_documents(options);
  auto loads = PageLoads::record(options);
  auto window = build(options);
  ASSERT_TRUE(wait_for_report(label, "document", 60s)) << "the error page shows";

  test_common::HttpServer later({}, port);
  later.serve("/later.html", "text/html", "<p>later</p>");
  ASSERT_TRUE(window.eval("window.location.reload()"));
  // The wait is on the count rather than on a URL. Index 3 is the reload's finished event, and it
  // must carry the failed page's URL, not one of the error page.
  ASSERT_TRUE(wait_until([&] { return loads->loads().size() >= 4; }));
  auto seen = loads->loads();
  EXPECT_EQ(seen[3].event, PageLoadEvent::finished);
  EXPECT_EQ(seen[3].url, url);
  // Exactly one request reaching `later`, for `/later.html`, shows that the reload asked for the
  // failed page itself.
  ASSERT_EQ(later.requests().size(), 1u);
  EXPECT_EQ(later.requests()[0].target, "/later.html");
  EXPECT_EQ(window.url().value(), url);
}

// The hanging load is started but never finishes, so three events are expected: started for
// `hanging`, then started and finished for `instead`. The replaced load never gets a finished
// event.
TEST(PageLoad, ALoadReplacedByAnotherFinishesOnlyAsTheOther) {
  // A listener that never accepts: the first load waits until it is replaced.
  const test_common::Listener never_accepts(AF_INET, 8);
  const std::string hanging =
      "http://" + test_common::loopback_target(AF_INET, never_accepts.port) + "/hangs";

  server().serve("/instead.html", "text/html", "<p>instead</p>");
  const std::string instead = server().url("/instead.html");
  auto options = page_window("replaced", hanging);
  auto loads = PageLoads::record(options);
  auto window = build(options);
  // Waiting for the started event makes sure the first load is under way before the page replaces
  // it.
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::started, hanging));
  ASSERT_TRUE(window.eval("window.location.replace('" + instead + "')"));
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, instead));
  const auto seen = loads->loads();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].event, PageLoadEvent::started);
  EXPECT_EQ(seen[1].url, instead);
  EXPECT_EQ(seen[2].event, PageLoadEvent::finished);
  EXPECT_EQ(seen[2].url, instead);
}

TEST(PageLoad, APagesOwnNavigationStartsWithTheUrlItGoesTo) {
  // The frame navigates too: its requests are no load of the window.
  server().serve(
      "/from.html", "text/html",
      "<a id=\"link\" href=\"/to.html?link\">to</a><iframe src=\"/framed.html\"></iframe>");
  server().serve("/to.html", "text/html", "<p>to</p>");
  server().serve("/framed.html", "text/html", "<p>framed</p>");
  const std::string from = server().url("/from.html");
  auto options = page_window(unique_name("own-navigation"), from);
  auto loads = PageLoads::record(options);
  auto window = build(options);
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, from));

  struct Step {
    const char* script;
    std::string target;
  };
  // The relative href and `assign` path resolve against the server, so the targets are full server
  // URLs. `history.back()` returns to `from`, and `reload()` repeats the assigned URL.
  const Step steps[] = {
      {"document.getElementById('link').click()", server().url("/to.html?link")},
      {"history.back()", from},
      {"location.assign('/to.html?assigned')", server().url("/to.html?assigned")},
      {"location.reload()", server().url("/to.html?assigned")},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.script);
    const std::size_t before = loads->loads().size();
    ASSERT_TRUE(window.eval(step.script));
    // The new pair must sit at `before` and `before + 1`. Any event from the iframe's navigations
    // would shift these indexes and fail the checks.
    ASSERT_TRUE(wait_until([&] { return loads->loads().size() >= before + 2; }, 30s));
    const auto seen = loads->loads();
    EXPECT_EQ(seen[before].event, PageLoadEvent::started);
    EXPECT_EQ(seen[before].url, step.target);
    EXPECT_EQ(seen[before + 1].event, PageLoadEvent::finished);
    EXPECT_EQ(seen[before + 1].url, step.target);
  }
}

TEST(PageLoad, AHandlerOnTheMainThreadMayCallTheWindow) {
  server().serve("/inline.html", "text/html", "<p>inline</p>");
  auto options = page_window("inline", server().url("/inline.html"));
  // A window call made on the main thread runs at once instead of waiting
  // for the main loop that is busy running the handler.
  auto seen = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  options.on_page_load = [seen, mutex](PageLoadEvent event, const std::string&) {
    if (event != PageLoadEvent::finished) return;
    auto window = app().get_window("inline");
    // A missing window becomes an error Result, so the recorded string reads "error: none" and the
    // comparison fails with a readable value.
    auto url = window ? window->url() : platform::Result<std::string>(platform::Error{"none"});
    std::lock_guard lock(*mutex);
    seen->push_back(url ? *url : "error: " + url.error().message);
  };
  build(options);
  EXPECT_TRUE(wait_until([&] {
    std::lock_guard lock(*mutex);
    return !seen->empty();
  }));
  std::lock_guard lock(*mutex);
  EXPECT_EQ(seen->front(), server().url("/inline.html"));
}

TEST(PageLoad, UserAgentIsTheWindowsOwnOrTheWebViewsDefault) {
  server().serve("/agent.html", "text/html", "<p>agent</p>");
  auto custom = page_window("agent-custom", server().url("/agent.html?custom"));
  custom.user_agent = "Mozilla/5.0 TestShell/1.0.9";
  auto custom_loads = PageLoads::record(custom);
  auto standard = page_window("agent-default", server().url("/agent.html?default"));
  auto standard_loads = PageLoads::record(standard);
  build(custom);
  build(standard);
  ASSERT_TRUE(custom_loads->wait_for(PageLoadEvent::finished, server().url("/agent.html?custom")));
  ASSERT_TRUE(
      standard_loads->wait_for(PageLoadEvent::finished, server().url("/agent.html?default")));
  std::map<std::string, std::string> agents;
  // `rfind(path, 0) == 0` is a prefix test. The query keeps the two windows' requests under
  // separate keys; a repeated target overwrites its earlier entry.
  for (auto& request : server().requests())
    if (request.target.rfind("/agent.html", 0) == 0)
      agents[request.target] = request.headers["user-agent"];
  EXPECT_EQ(agents["/agent.html?custom"], "Mozilla/5.0 TestShell/1.0.9");
  // The default agent must look like the WebView's own and must not carry the other window's
  // custom token.
  EXPECT_NE(agents["/agent.html?default"].find("AppleWebKit"), std::string::npos);
  EXPECT_EQ(agents["/agent.html?default"].find("TestShell"), std::string::npos);
}

TEST(MainThread, WorkFromAWorkerRunsOnTheMainThreadInOrder) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 5; ++i)
    platform::gtk::run_on_main([&, i] {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  // Waiting work runs after what was queued before it; from the main thread
  // a nested call runs inline.
  bool nested_ran = false;
  ASSERT_TRUE(platform::gtk::run_on_main_and_wait(
      [&] { platform::gtk::run_on_main_and_wait([&] { nested_ran = true; }); }));
  EXPECT_TRUE(nested_ran);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (auto id : threads) EXPECT_EQ(id, main_thread());
  EXPECT_NE(std::this_thread::get_id(), main_thread());
}

}  // namespace
}  // namespace gtk_test
