// The embedded-page protocol: what it serves, with which headers, to whom.
#include "harness.hpp"
#include "platform/gtk/csp.hpp"
#include "test_assets.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::Json;
using platform::PageLoadEvent;

platform::WindowOptions embedded_window(const std::string& label, const std::string& path) {
  auto options = page_window(label, "");
  options.content = platform::WebContent::embedded(path);
  return options;
}

std::string expected_index_policy() {
  return "default-src 'self'; script-src 'self' " + hashed_inline_script_source() +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'";
}

TEST(AppScheme, EmbeddedPageIsServedWithItsPolicy) {
  auto options = embedded_window("embedded", "index.html");
  auto loads = PageLoads::record(options);
  auto window = build(options);
  auto report = wait_for_report("embedded", "embedded");
  ASSERT_TRUE(report);
  const Json& r = report->args["embedded"];
  EXPECT_EQ(report->page_url, "app://localhost/index.html");
  EXPECT_TRUE(loads->wait_for(PageLoadEvent::finished, "app://localhost/index.html"));
  EXPECT_EQ(window.url().value(), "app://localhost/index.html");

  EXPECT_EQ(r["self"]["status"], 200);
  EXPECT_EQ(r["self"]["type"], "text/html");
  EXPECT_EQ(r["self"]["csp"], expected_index_policy());
  // The policy is in force: the hashed inline script ran, the other did not.
  EXPECT_EQ(r["hashedRan"], true);
  EXPECT_EQ(r["unhashedRan"], false);
  ASSERT_EQ(r["violations"].size(), 1u) << r.dump();
  EXPECT_EQ(r["violations"][0]["directive"], "script-src-elem");
  EXPECT_EQ(r["violations"][0]["policy"], expected_index_policy());
  // Decompressed whole: the UTF-8 text arrives intact.
  EXPECT_EQ(r["text"], "Connecting…");
}

TEST(AppScheme, ContentTypesFollowTheExtensionAndOnlyHtmlGetsAPolicy) {
  build(embedded_window("types", "index.html"));
  auto report = wait_for_report("types", "embedded");
  ASSERT_TRUE(report);
  const Json& types = report->args["embedded"]["types"];
  EXPECT_EQ(types, Json::parse(R"({"page.js": "text/javascript", "data.json": "application/json",
      "style.css": "text/css", "logo.svg": "image/svg+xml", "image.png": "image/png",
      "blob.bin": "application/octet-stream"})"));
}

TEST(AppScheme, MissingFilesAndCorruptStreamsAreNotFound) {
  build(embedded_window("missing-files", "index.html"));
  auto report = wait_for_report("missing-files", "embedded");
  ASSERT_TRUE(report);
  const Json& r = report->args["embedded"];
  EXPECT_EQ(r["missing"]["status"], 404);
  EXPECT_EQ(r["missing"]["csp"], nullptr);
  EXPECT_EQ(r["broken"]["status"], 404);

  // A window whose page is missing still loads, the error page included.
  auto options = embedded_window("missing-page", "nothing.html");
  auto loads = PageLoads::record(options);
  build(options);
  EXPECT_TRUE(loads->wait_for(PageLoadEvent::started, "app://localhost/nothing.html"));
  EXPECT_TRUE(loads->wait_for(PageLoadEvent::finished, "app://localhost/nothing.html"));
}

TEST(AppScheme, EmbeddedPagesMayFrameEachOther) {
  build(embedded_window("frame-host", "frame-host.html"));
  auto report = wait_for_report("frame-host", "framed");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->args["framed"], "app://localhost/framed.html");
  EXPECT_EQ(report->args["top"], false);
  EXPECT_EQ(report->page_url, "app://localhost/framed.html");
}

TEST(AppScheme, RemotePagesCanNeitherLoadNorFrameEmbeddedPages) {
  server().serve("/plain-frame.html", "text/html", "<p>plain</p>");
  server().serve("/remote.html", "text/html", R"html(<!DOCTYPE html><body><script>
const results = {};
let pending = 3;
const frame = document.createElement('iframe');
const done = () => {
  if (--pending > 0) return;
  // WebKit refuses to make the frame at all: it never gets a window.
  results.frame = frame.contentWindow === null ? 'no frame' : 'framed';
  __DESKTOP__.core.invoke('test.report', { remote: results });
};
frame.src = 'app://localhost/framed.html';
document.body.appendChild(frame);
const plain = document.createElement('iframe');
plain.onload = done;
plain.src = '/plain-frame.html';
document.body.appendChild(plain);
fetch('app://localhost/data.json').then((r) => r.text()).then(
  (t) => { results.fetch = 'loaded: ' + t; done(); }, () => { results.fetch = 'failed'; done(); });
const script = document.createElement('script');
script.onload = () => { results.script = 'loaded'; done(); };
script.onerror = () => { results.script = 'failed'; done(); };
script.src = 'app://localhost/framed.js';
document.body.appendChild(script);
</script></body>)html");
  build(page_window("remote", server().url("/remote.html")));
  auto report = wait_for_report("remote", "remote");
  ASSERT_TRUE(report);
  const Json& r = report->args["remote"];
  EXPECT_EQ(r["fetch"], "failed");
  EXPECT_EQ(r["script"], "failed");
  EXPECT_EQ(r["frame"], "no frame");
  // Neither the framed page's script nor a copy of it ran anywhere.
  for (const auto& call : recorded_calls()) {
    if (call.window_label != "remote") continue;
    EXPECT_FALSE(call.args.contains("framed")) << call.page_url;
    EXPECT_NE(call.page_url.rfind("app:", 0), 0u) << call.page_url;
  }
}

struct PolicyCase {
  const char* name;
  const char* policy;
  std::vector<platform::CspHash> hashes;
  const char* expected;
};

TEST(PagePolicy, HashesJoinTheirDirective) {
  using platform::CspHashKind;
  const PolicyCase cases[] = {
      {"script hash into script-src",
       "default-src 'self'; script-src 'self'",
       {{CspHashKind::script, "'sha256-A'"}},
       "default-src 'self'; script-src 'self' 'sha256-A'"},
      {"each kind to its own directive",
       "script-src 'self'; style-src 'self'",
       {{CspHashKind::style, "'sha256-S'"}, {CspHashKind::script, "'sha256-A'"}},
       "script-src 'self' 'sha256-A'; style-src 'self' 'sha256-S'"},
      {"no hashes leave the text",
       "default-src 'self' ;  script-src 'self';",
       {},
       "default-src 'self'; script-src 'self'"},
      {"directive names are case-insensitive",
       "Script-Src 'self'",
       {{CspHashKind::script, "'sha256-A'"}},
       "Script-Src 'self' 'sha256-A'"},
      {"a missing directive starts from default-src",
       "default-src 'self' https:",
       {{CspHashKind::script, "'sha256-A'"}},
       "default-src 'self' https:; script-src 'self' https: 'sha256-A'"},
      {"nothing restricts scripts: nothing added",
       "img-src 'self'",
       {{CspHashKind::script, "'sha256-A'"}},
       "img-src 'self'"},
      {"the name must match whole",
       "script-src-elem 'self'",
       {{CspHashKind::script, "'sha256-A'"}},
       "script-src-elem 'self'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::gtk::page_content_security_policy(c.policy, c.hashes), c.expected)
        << c.name;
}

}  // namespace
}  // namespace gtk_test
