// Whose rights a command call carries: the calling document's own committed
// URL and origin, whatever navigation its frame has started and whatever
// references to its API other documents kept. Every page here is hostile:
// the test context grants `event.listen` to the loopback server by its
// address only, and the attacks run from the same server by the name
// "localhost", a foreign origin.
#include "harness.hpp"
#include "platform/base/json.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::Json;

std::string foreign_url(const std::string& path) {
  std::string url = server().url(path);
  url.replace(url.find("127.0.0.1"), 9, "localhost");
  return url;
}

// Page helpers: `probe()` calls a command that only the allowed origin may
// call and tells granted from refused; `attack(n, call)` makes n calls, one
// after another, and counts.
const char PROBE_SCRIPT[] = R"js(
const refusal = 'command event.listen not allowed';
async function probe(invoke) {
  try {
    await invoke('event.listen', { event: 'probe' });
    return 'granted';
  } catch (error) {
    return String(error) === refusal ? 'refused' : 'failed: ' + error;
  }
}
async function attack(n, invoke) {
  const tally = { granted: 0, refused: 0, failed: [] };
  for (let i = 0; i < n; ++i) {
    const outcome = await probe(invoke || __DESKTOP__.core.invoke);
    if (outcome === 'granted' || outcome === 'refused') tally[outcome]++;
    else if (tally.failed.length < 5) tally.failed.push(outcome);
  }
  return tally;
}
function report(value) { return __DESKTOP__.core.invoke('test.report', value); }
)js";

std::string page(const std::string& script) {
  return std::string("<!DOCTYPE html><body><script>") + PROBE_SCRIPT + script + "</script></body>";
}

Json report_of(const std::string& label, const std::string& key) {
  auto report = wait_for_report(label, key, 60s);
  if (!report) return Json();
  return report->args[key];
}

bool server_saw(const std::string& path) {
  for (const auto& request : server().requests())
    if (request.target.rfind(path, 0) == 0) return true;
  return false;
}

// The allowed page is slow to come: while its navigation is pending, the
// foreign document that started it is still the one that calls.
TEST(CallerOrigin, AForeignDocumentGainsNothingFromAPendingNavigationToTheAllowedOrigin) {
  server().serve("/allowed-slow.html", "text/html", page("report({ slowArrived: true });"));
  server().hold("/allowed-slow.html");
  const std::string navigate_and_attack = "location.href = '" + server().url("/allowed-slow.html") +
                                          "';"
                                          "attack(150).then((tally) => report({ tally }));";
  server().serve("/foreign-navigating.html", "text/html", page(navigate_and_attack));
  server().serve("/host-of-foreign.html", "text/html",
                 page("report({ host: true });") + "<iframe src='" +
                     foreign_url("/foreign-navigating.html") + "'></iframe>");

  // A foreign frame in an allowed page, then a foreign top-level page.
  const std::string frame_label = unique_name("pending-frame");
  build(page_window(frame_label, server().url("/host-of-foreign.html")));
  const Json frame_tally = report_of(frame_label, "tally");
  const std::string top_label = unique_name("pending-top");
  build(page_window(top_label, foreign_url("/foreign-navigating.html")));
  const Json top_tally = report_of(top_label, "tally");
  EXPECT_TRUE(server_saw("/allowed-slow.html"));
  server().release_held();

  for (const auto& tally : {frame_tally, top_tally}) {
    ASSERT_TRUE(tally.is_object()) << tally.dump();
    EXPECT_EQ(tally["granted"], 0) << tally.dump();
    EXPECT_EQ(tally["refused"], 150) << tally.dump();
  }
  // The allowed page itself, once it came, may call.
  EXPECT_TRUE(wait_for_report(top_label, "slowArrived"));
}

// A navigation answered with 204 never commits: the foreign document stays,
// and stays foreign.
TEST(CallerOrigin, ANavigationAnsweredWith204LendsNothing) {
  server().serve_no_content("/allowed-no-content");
  const std::string navigate_and_attack = "location.href = '" +
                                          server().url("/allowed-no-content") +
                                          "';"
                                          "(async () => {"
                                          "  const during = await attack(50);"
                                          "  while ((await fetch('/after-204')).status !== 200)"
                                          "    await attack(1);"
                                          "  const after = await attack(100);"
                                          "  report({ tally: { during, after } });"
                                          "})();";
  server().serve("/foreign-204.html", "text/html", page(navigate_and_attack));
  server().serve("/host-of-204.html", "text/html",
                 "<iframe src='" + foreign_url("/foreign-204.html") + "'></iframe>");

  const std::string frame_label = unique_name("no-content-frame");
  const std::string top_label = unique_name("no-content-top");
  build(page_window(frame_label, server().url("/host-of-204.html")));
  build(page_window(top_label, foreign_url("/foreign-204.html")));
  ASSERT_TRUE(wait_until([] {
    int seen = 0;
    for (const auto& request : server().requests()) seen += request.target == "/allowed-no-content";
    return seen >= 2;
  }));
  server().serve("/after-204", "text/plain", "go");

  for (const auto& label : {frame_label, top_label}) {
    const Json tally = report_of(label, "tally");
    ASSERT_TRUE(tally.is_object()) << label;
    for (const char* phase : {"during", "after"}) {
      EXPECT_EQ(tally[phase]["granted"], 0) << label << " " << tally.dump();
      EXPECT_TRUE(tally[phase]["failed"].empty()) << label << " " << tally.dump();
    }
    EXPECT_EQ(tally["after"]["refused"], 100) << label;
  }
}

// A foreign page keeps the API of its own child frame and calls through it
// while the child moves to the allowed page, and the child's own unload
// handlers call as it goes. The calls are test commands, so that the URL the
// UI process was given for each is on record: at no moment of the commit is
// it the allowed page's. (A page cannot wait for calls made during unload:
// their promises belong to a document that is going away.)
TEST(CallerOrigin, CallsAroundAChildFramesCommitOfTheAllowedPageSpeakForTheForeignDocument) {
  server().serve("/allowed-child.html", "text/html", "<p>allowed</p>");
  server().serve("/foreign-child.html", "text/html", R"html(<!DOCTYPE html><script>
const leaving = (event) => __DESKTOP__.core.invoke('test.unload', { phase: event.type });
addEventListener('pagehide', leaving);
addEventListener('unload', leaving);
</script>)html");
  const std::string race = R"js(
const frame = document.createElement('iframe');
document.body.appendChild(frame);
const loaded = (src) => new Promise((done) => { frame.onload = done; frame.src = src; });
const tick = () => __DESKTOP__.core.invoke('test.tick', {});
(async () => {
  for (let round = 0; round < 15; ++round) {
    await loaded('/foreign-child.html');
    const kept = frame.contentWindow.__DESKTOP__.core.invoke;
    let arrived = false;
    frame.onload = () => { arrived = true; };
    frame.src = 'ALLOWED';
    for (let i = 0; !arrived || i < 5; ++i) {
      kept('test.kept', { round, i }).catch(() => {});
      await tick();
    }
  }
  __DESKTOP__.core.invoke('test.report', { rounds: 15 });
})();
)js";
  std::string script = race;
  script.replace(script.find("ALLOWED"), 7, server().url("/allowed-child.html"));
  server().serve("/foreign-parent.html", "text/html",
                 "<!DOCTYPE html><body><script>" + script + "</script></body>");

  const std::string label = unique_name("commit-race");
  build(page_window(label, foreign_url("/foreign-parent.html")));
  ASSERT_TRUE(wait_for_report(label, "rounds", 60s));
  int kept = 0, unloading = 0;
  for (const auto& call : recorded_calls()) {
    if (call.window_label != label || (call.name != "test.kept" && call.name != "test.unload"))
      continue;
    (call.name == "test.kept" ? kept : unloading)++;
    EXPECT_EQ(call.page_url, foreign_url("/foreign-child.html")) << call.name << call.args.dump();
  }
  // Each round called before the navigation committed.
  EXPECT_GE(kept, 15);
  RecordProperty("unload_calls", unloading);
}

// A foreign page keeps its same-origin child's API, sandboxes the child so
// that its next document runs no script (the document then never installs
// an API of its own), and moves the child to the allowed page.
TEST(CallerOrigin, AKeptReferenceIsRefusedOnceItsFrameShowsADocumentThatRunsNoScript) {
  server().serve("/allowed-target.html", "text/html", "<p>allowed</p>");
  server().serve("/foreign-sandboxed-child.html", "text/html", "<p>child</p>");
  const std::string script = R"js(
const results = {};
(async () => {
  for (const sandbox of ['allow-same-origin', '']) {
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    await new Promise((done) => { frame.onload = done; frame.src = '/foreign-sandboxed-child.html'; });
    const kept = frame.contentWindow.__DESKTOP__.core.invoke;
    frame.setAttribute('sandbox', sandbox);
    await new Promise((done) => { frame.onload = done; frame.src = 'ALLOWED'; });
    results[sandbox || 'empty'] = await probe(kept);
  }
  report({ results });
})();
)js";
  std::string filled = script;
  filled.replace(filled.find("ALLOWED"), 7, server().url("/allowed-target.html"));
  server().serve("/foreign-sandboxer.html", "text/html", page(filled));

  const std::string label = unique_name("sandboxed");
  build(page_window(label, foreign_url("/foreign-sandboxer.html")));
  const Json results = report_of(label, "results");
  ASSERT_TRUE(results.is_object());
  for (const char* sandbox : {"allow-same-origin", "empty"})
    EXPECT_NE(results[sandbox], "granted") << sandbox << " " << results.dump();
  for (const char* sandbox : {"allow-same-origin", "empty"})
    EXPECT_EQ(results[sandbox], "failed: the calling document is no longer loaded in its frame")
        << sandbox;
}

// Documents whose origin is not their URL's own: a sandboxed copy of the
// allowed page (opaque origin), and frames that inherit their creator's
// origin (about:blank, about:srcdoc, data:, blob:). None is the allowed page.
TEST(CallerOrigin, DocumentsWithAnOpaqueOrInheritedOriginAreNotTheAllowedPage) {
  server().serve("/allowed-sandboxed.html", "text/html",
                 page("probe(__DESKTOP__.core.invoke).then((outcome) => report({ sandboxed: "
                      "outcome, origin: self.origin, href: location.href }));"));
  server().serve("/allowed-framer.html", "text/html", page(R"js(
const outcomes = {};
const tryFrame = (name, setup) => new Promise((done) => {
  const frame = document.createElement('iframe');
  setup(frame);
  frame.onload = async () => {
    try { outcomes[name] = await probe(frame.contentWindow.__DESKTOP__.core.invoke); }
    catch (error) { outcomes[name] = 'no api: ' + error; }
    done();
  };
  document.body.appendChild(frame);
});
(async () => {
  outcomes.own = await probe(__DESKTOP__.core.invoke);
  await tryFrame('blank', (f) => {});
  await tryFrame('srcdoc', (f) => { f.srcdoc = '<p>srcdoc</p>'; });
  const blob = URL.createObjectURL(new Blob(['<p>blob</p>'], { type: 'text/html' }));
  await tryFrame('blob', (f) => { f.src = blob; });
  // An about:blank frame that the page rewrote takes the page's URL as its
  // document's, its origin still inherited.
  await tryFrame('written', (f) => {});
  const written = document.querySelectorAll('iframe')[3];
  written.contentDocument.open();
  written.contentDocument.write('<p>written</p>');
  written.contentDocument.close();
  outcomes.writtenUrl = written.contentDocument.URL;
  try { outcomes.written = await probe(written.contentWindow.__DESKTOP__.core.invoke); }
  catch (error) { outcomes.written = 'no api: ' + error; }
  report({ outcomes });
})();
)js"));
  const std::string label = unique_name("inherited");
  build(page_window(label, server().url("/allowed-framer.html")));
  const Json outcomes = report_of(label, "outcomes");
  ASSERT_TRUE(outcomes.is_object());
  EXPECT_EQ(outcomes["own"], "granted");
  // Refused, or given no API at all.
  EXPECT_EQ(outcomes["writtenUrl"], server().url("/allowed-framer.html"));
  for (const char* name : {"blank", "srcdoc", "blob", "written"}) {
    const std::string outcome = outcomes.value(name, "");
    EXPECT_TRUE(outcome == "refused" || outcome.rfind("no api: ", 0) == 0)
        << name << " " << outcomes.dump();
  }

  // The allowed page itself, framed by a foreign page in a sandbox that
  // lets it run script but gives it an opaque origin.
  server().serve("/foreign-sandbox-host.html", "text/html",
                 "<iframe sandbox='allow-scripts' src='" + server().url("/allowed-sandboxed.html") +
                     "'></iframe>");
  const std::string sandbox_label = unique_name("opaque");
  build(page_window(sandbox_label, foreign_url("/foreign-sandbox-host.html")));
  auto sandboxed = wait_for_report(sandbox_label, "sandboxed", 60s);
  ASSERT_TRUE(sandboxed);
  EXPECT_EQ(sandboxed->args["origin"], "null");
  EXPECT_EQ(sandboxed->args["href"], server().url("/allowed-sandboxed.html"));
  EXPECT_EQ(sandboxed->args["sandboxed"], "refused");
}

// Named elements and frames show up as properties of every window, in every
// script world: none of them may answer for the document that calls.
TEST(CallerOrigin, NamedElementsNeitherSpoofNorBreakTheCallersIdentity) {
  const std::string shadows =
      "<img name='desktopCaller'><form id='desktopCaller'></form>"
      "<iframe name='desktopCaller' src='";
  server().serve("/allowed-shadowed.html", "text/html",
                 shadows + foreign_url("/empty.html") + "'></iframe>" +
                     page("window.onload = () => probe(__DESKTOP__.core.invoke).then("
                          "(outcome) => report({ shadowed: outcome }));"));
  server().serve("/foreign-shadowing.html", "text/html",
                 shadows + server().url("/empty.html") + "'></iframe>" +
                     page("window.onload = () => attack(3).then("
                          "(tally) => report({ tally }));"));
  server().serve("/empty.html", "text/html", "<p>empty</p>");

  const std::string allowed = unique_name("shadowed");
  build(page_window(allowed, server().url("/allowed-shadowed.html")));
  EXPECT_EQ(report_of(allowed, "shadowed"), "granted");

  const std::string foreign = unique_name("shadowing");
  build(page_window(foreign, foreign_url("/foreign-shadowing.html")));
  const Json tally = report_of(foreign, "tally");
  ASSERT_TRUE(tally.is_object());
  EXPECT_EQ(tally["granted"], 0) << tally.dump();
  EXPECT_EQ(tally["refused"], 3) << tally.dump();
}

}  // namespace
}  // namespace gtk_test
