// The page API: events into pages, command calls out of them with the
// calling frame's own URI, and the start-up scripts.
#include "harness.hpp"
#include "platform/gtk/page_json.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::Json;

// Reports every event it hears, after reporting that it listens.
const char LISTENING_PAGE[] = R"html(<!DOCTYPE html><script>
__DESKTOP__.event.listen('test-event', (e) => __DESKTOP__.core.invoke('test.heard', { heard: e }))
  .then((unlisten) => {
    window.stopListening = unlisten;
    __DESKTOP__.core.invoke('test.report', { listening: location.href });
  });
</script>)html";

// Collects the "heard" argument of each test.heard call recorded from the window with this label,
// in recorded order, so the tests can wait on how many times that page's listener fired.
std::vector<Json> heard_by(const std::string& label) {
  std::vector<Json> heard;
  for (const auto& call : recorded_calls())
    if (call.window_label == label && call.name == "test.heard")
      heard.push_back(call.args["heard"]);
  return heard;
}

// Each page reports "listening" only after its listen promise has resolved, so waiting for both
// reports before emitting ensures neither page can miss the event.
TEST(PageEvents, EveryPageListenerHearsTheEvent) {
  server().serve("/listen.html", "text/html", LISTENING_PAGE);
  build(page_window("listener-a", server().url("/listen.html?a")));
  build(page_window("listener-b", server().url("/listen.html?b")));
  ASSERT_TRUE(wait_for_report("listener-a", "listening"));
  ASSERT_TRUE(wait_for_report("listener-b", "listening"));

  ASSERT_TRUE(app().emit("test-event", Json{{"n", 1}, {"text", "päge…"}}));
  // No page listens for "other-event", so it must add nothing; the exact comparisons below show
  // that each page's single heard entry is test-event.
  ASSERT_TRUE(app().emit("other-event", Json(2)));
  ASSERT_TRUE(wait_until(
      [] { return heard_by("listener-a").size() == 1 && heard_by("listener-b").size() == 1; }));
  // A listener receives an object with the event name and the emitted JSON under "payload"; the
  // non-ASCII text must come through unchanged.
  const Json expected = {{"event", "test-event"}, {"payload", {{"n", 1}, {"text", "päge…"}}}};
  EXPECT_EQ(heard_by("listener-a")[0], expected);
  EXPECT_EQ(heard_by("listener-b")[0], expected);
}

TEST(PageEvents, APageTheAccessListsDoNotNameCannotListen) {
  // The test context grants listening to the server by its address only.
  server().serve("/refused.html", "text/html", R"html(<!DOCTYPE html><script>
__DESKTOP__.event.listen('test-event', (e) => __DESKTOP__.core.invoke('test.heard', { heard: e }))
  .then(() => __DESKTOP__.core.invoke('test.report', { outcome: 'listening' }),
        (error) => __DESKTOP__.core.invoke('test.report', { outcome: error }));
</script>)html");
  std::string url = server().url("/refused.html");
  url.replace(url.find("127.0.0.1"), 9, "localhost");
  auto window = build(page_window("refused-listener", url));
  auto report = wait_for_report("refused-listener", "outcome");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->args["outcome"], Json("command event.listen not allowed"));
  // The report evaluated after the emit has to pass through the same page, so by the time "after"
  // arrives, the event has had its chance to reach a listener.
  ASSERT_TRUE(app().emit("test-event", Json("unheard")));
  ASSERT_TRUE(window.eval("__DESKTOP__.core.invoke('test.report', { after: true });"));
  ASSERT_TRUE(wait_for_report("refused-listener", "after"));
  EXPECT_TRUE(heard_by("refused-listener").empty());
}

TEST(PageEvents, UnlistenStopsTheListener) {
  server().serve("/listen.html", "text/html", LISTENING_PAGE);
  auto window = build(page_window("unlisten", server().url("/listen.html")));
  ASSERT_TRUE(wait_for_report("unlisten", "listening"));
  ASSERT_TRUE(app().emit("test-event", Json("first")));
  ASSERT_TRUE(wait_until([] { return heard_by("unlisten").size() == 1; }));
  // stopListening is the unlisten function that the listening page stored once listen resolved;
  // the "stopped" report confirms it ran before the second emit.
  ASSERT_TRUE(window.eval(
      "window.stopListening(); __DESKTOP__.core.invoke('test.report', { stopped: true });"));
  ASSERT_TRUE(wait_for_report("unlisten", "stopped"));
  ASSERT_TRUE(app().emit("test-event", Json("second")));
  // An eval queued behind the event marks the point where it has been handled.
  ASSERT_TRUE(window.eval("__DESKTOP__.core.invoke('test.report', { after: true });"));
  ASSERT_TRUE(wait_for_report("unlisten", "after"));
  EXPECT_EQ(heard_by("unlisten").size(), 1u);
}

TEST(PageScripts, MainFrameScriptsRunInTheTopFrameOnlyAfterTheApi) {
  const char report_order[] =
      "<script>__DESKTOP__.core.invoke('test.report', { order: window.__order || [], href: "
      "location.href })</script>";
  server().serve("/scripts-frame.html", "text/html", report_order);
  server().serve("/scripts.html", "text/html",
                 std::string(report_order) + "<iframe src='/scripts-frame.html'></iframe>");
  auto options = page_window("scripts", server().url("/scripts.html"));
  options.main_frame_scripts = {
      "window.__order = (window.__order || []).concat(['main 1:' + typeof window.__DESKTOP__]);",
      "window.__order = window.__order.concat(['main 2']);"};
  build(options);
  // Both the top page and its frame run report_order, so two calls from this window mean both
  // frames have reported.
  ASSERT_TRUE(wait_until([] {
    int n = 0;
    for (const auto& call : recorded_calls()) n += call.window_label == "scripts";
    return n == 2;
  }));
  // The map is keyed by the href each frame reports; operator[] below inserts an empty
  // RecordedCall for a missing key, so an absent frame fails the comparisons instead of crashing.
  std::map<std::string, RecordedCall> by_frame;
  for (const auto& call : recorded_calls())
    if (call.window_label == "scripts") by_frame[call.args["href"]] = call;
  const auto& top = by_frame[server().url("/scripts.html")];
  const auto& frame = by_frame[server().url("/scripts-frame.html")];
  // The context's global API scripts in every frame, then the window's own
  // in the top frame, all before the page's first script.
  EXPECT_EQ(top.args["order"], Json::parse(R"(["global:object", "main 1:object", "main 2"])"));
  // The frame shows only the global entry, which means main_frame_scripts never ran there.
  EXPECT_EQ(frame.args["order"], Json::parse(R"(["global:object"])"));
  // Each call carries the URI of the frame that made it.
  EXPECT_EQ(top.page_url, server().url("/scripts.html"));
  EXPECT_EQ(frame.page_url, server().url("/scripts-frame.html"));
}

TEST(PageCommands, AKeptFunctionOfANavigatedFrameIsRefused) {
  server().serve("/kept-a.html", "text/html", "<p>a</p>");
  server().serve("/kept-b.html", "text/html", "<p>b</p>");
  server().serve("/keeper.html", "text/html", R"html(<!DOCTYPE html><body><script>
const frame = document.createElement('iframe');
frame.onload = async () => {
  if (!window.kept) {
    window.kept = frame.contentWindow.__DESKTOP__.core.invoke;
    frame.src = '/kept-b.html';
    return;
  }
  const stale = await window.kept('test.echo', { via: 'kept' }).then(
    () => 'resolved', (e) => 'rejected: ' + e);
  const fresh = await frame.contentWindow.__DESKTOP__.core.invoke('test.echo', { via: 'fresh' })
    .then((v) => 'resolved: ' + JSON.stringify(v), (e) => 'rejected: ' + e);
  __DESKTOP__.core.invoke('test.report', { stale, fresh });
};
frame.src = '/kept-a.html';
document.body.appendChild(frame);
</script></body>)html");
  // The page saves the frame's invoke while kept-a is loaded, then points the frame at kept-b; on
  // the second onload it calls through the saved function and then through the frame's current
  // one.
  build(page_window("keeper", server().url("/keeper.html")));
  auto report = wait_for_report("keeper", "stale");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->args["stale"],
            "rejected: the calling document is no longer loaded in its frame");
  EXPECT_EQ(report->args["fresh"], R"(resolved: {"via":"fresh"})");
  std::vector<std::string> echo_urls;
  for (const auto& call : recorded_calls())
    if (call.window_label == "keeper" && call.name == "test.echo")
      echo_urls.push_back(call.page_url);
  // The refused stale call is never recorded, so exactly one test.echo appears, carrying kept-b's
  // URI rather than kept-a's.
  EXPECT_EQ(echo_urls, std::vector<std::string>{server().url("/kept-b.html")});
}

TEST(PageCommands, CallsSettleWithTheAnswerOrTheError) {
  server().serve("/calls.html", "text/html", R"html(<!DOCTYPE html><script>
(async () => {
  const settle = (p) => p.then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
  const deep = JSON.parse('['.repeat(200) + ']'.repeat(200));
  __DESKTOP__.core.invoke('test.report', { results: {
    echo: await settle(__DESKTOP__.core.invoke('test.echo', { list: [1, 'two', null] })),
    noArgs: await settle(__DESKTOP__.core.invoke('test.echo')),
    fail: await settle(__DESKTOP__.core.invoke('test.fail', {})),
    notJson: await settle(__DESKTOP__.core.invoke('test.echo', () => 1)),
    deep: await settle(__DESKTOP__.core.invoke('test.echo', deep)),
    // Not a test command: it goes to the app, which grants nothing yet.
    app: await settle(__DESKTOP__.core.invoke('vq_zoom_in', {})),
  } });
})();
</script>)html");
  build(page_window("calls", server().url("/calls.html")));
  auto report = wait_for_report("calls", "results");
  ASSERT_TRUE(report);
  // Each entry is what settle made of one call: {resolved: value} or {rejected: error}, so
  // failures arrive as data instead of aborting the page's async function.
  const Json& r = report->args["results"];
  EXPECT_EQ(r["echo"], Json::parse(R"({"resolved": {"list": [1, "two", null]}})"));
  // A call without arguments reaches the command as an empty object, which test.echo returns.
  EXPECT_EQ(r["noArgs"], Json::parse(R"({"resolved": {}})"));
  EXPECT_EQ(r["fail"], Json::parse(R"({"rejected": "refused by the test"})"));
  EXPECT_EQ(r["notJson"], Json::parse(R"({"rejected": "command arguments must be JSON"})"));
  // 200 nested arrays are refused as too deep before the command runs; the error comes back as the
  // rejection text.
  EXPECT_EQ(r["deep"],
            Json::parse(R"({"rejected": "the JSON from the page is nested too deeply"})"));
  EXPECT_EQ(r["app"], Json::parse(R"({"rejected": "command vq_zoom_in not allowed"})"));
}

TEST(PageCommands, EvalRunsInTheTopFrameAndZoomScalesThePage) {
  server().serve("/eval.html", "text/html",
                 "<script>__DESKTOP__.core.invoke('test.report', { loaded: true })</script>"
                 "<iframe src='/scripts-frame.html'></iframe>");
  server().serve("/scripts-frame.html", "text/html", "<p>frame</p>");
  auto window = build(page_window("eval", server().url("/eval.html")));
  ASSERT_TRUE(wait_for_report("eval", "loaded"));
  ASSERT_TRUE(window.eval(
      "__DESKTOP__.core.invoke('test.report', { evaluated: location.href, width: innerWidth })"));
  auto evaluated = wait_for_report("eval", "evaluated");
  ASSERT_TRUE(evaluated);
  EXPECT_EQ(evaluated->args["evaluated"], server().url("/eval.html"));
  EXPECT_EQ(evaluated->page_url, server().url("/eval.html"));
  // At zoom 1 the page is 640 CSS pixels wide.
  EXPECT_EQ(evaluated->args["width"], 640);

  ASSERT_TRUE(window.set_zoom(2.0));
  ASSERT_TRUE(window.eval("__DESKTOP__.core.invoke('test.report', { zoomed: innerWidth })"));
  auto zoomed = wait_for_report("eval", "zoomed");
  ASSERT_TRUE(zoomed);
  // Doubling the zoom halves the width in CSS pixels, 640 / 2 = 320, which shows that set_zoom
  // scales the page rather than the window.
  EXPECT_EQ(zoomed->args["zoomed"], 320);
}

TEST(PageJson, LimitsHoldBeforeParsing) {
  using platform::gtk::parse_page_json;
  // The prefix is exactly MAX_PAGE_JSON_DEPTH opening brackets: closed, it is accepted at the
  // limit; with one more "[" and MAX_PAGE_JSON_DEPTH + 1 closers, it is one level over and
  // refused.
  const std::string depth_limit(platform::gtk::MAX_PAGE_JSON_DEPTH, '[');
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {R"({"a": [1, {"b": "]]]]]]"}]})", true},
      {depth_limit + std::string(platform::gtk::MAX_PAGE_JSON_DEPTH, ']'), true},
      {depth_limit + "[" + std::string(platform::gtk::MAX_PAGE_JSON_DEPTH + 1, ']'), false},
      // Brackets inside strings, escaped quotes included, do not count.
      {"\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"", true},
      {"{\"a\": ", false},
      {"", false},
  };
  // On failure the message shows the first 40 characters of the text, enough to tell the cases
  // apart without printing long bracket runs.
  for (const auto& c : cases)
    EXPECT_EQ(parse_page_json(c.text).ok(), c.accepted) << c.text.substr(0, 40);
  // Text one byte over MAX_PAGE_JSON_BYTES is refused; the result is tested directly for falsity
  // here rather than through ok().
  EXPECT_FALSE(parse_page_json(std::string(platform::gtk::MAX_PAGE_JSON_BYTES + 1, ' ')));
}

}  // namespace
}  // namespace gtk_test
