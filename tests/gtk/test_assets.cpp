/*
 * Builds the embedded-asset table and the application context that the GTK backend tests run with.
 * table() compresses each file's text with Brotli once, on first use, and keeps the paths, the
 * compressed bytes, the file entries and the index page's CSP hash together in one static Table
 * that test_assets() hands out. file_slot and page_slot map a path to its index in that table.
 * test_context adds the content security policy, thread names, a start-up script and a resolved
 * access list on top of those assets.
 */
#include "test_assets.hpp"

#include "platform/components/component_manifests.hpp"

#include <brotli/encode.h>
#include <glib.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace gtk_test {

// This must match the second inline script of INDEX_HTML byte for byte, since only its hash lets
// that script run under TEST_POLICY while the third, unhashed script stays blocked.
const char HASHED_INLINE_SCRIPT[] = "window.hashedRan = true;";
// script-src 'self' without 'unsafe-inline' lets inline scripts run only when a hash lists them,
// while inline styles are allowed and images may also come from data: URLs.
const char TEST_POLICY[] =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' "
    "data:; object-src 'none'";

namespace {

// The embedded index page checks how it is served and reports it.
const char INDEX_HTML[] = R"html(<!DOCTYPE html>
<html><head><meta charset="UTF-8"><title>embedded</title>
<script src="page.js"></script>
<script>window.hashedRan = true;</script>
<script>window.unhashedRan = true;</script>
</head><body><p id="t">Connecting…</p></body></html>
)html";

// Collects policy violations from the start, then on load fetches the page itself, a missing file
// and the corrupt one, records each asset's content type, and reports all of it under "embedded".
// settle never rejects, so one failed fetch does not stop the report.
const char PAGE_JS[] = R"js(
window.violations = [];
document.addEventListener('securitypolicyviolation', (e) => {
  window.violations.push({ directive: e.effectiveDirective, policy: e.originalPolicy });
});
window.addEventListener('load', async () => {
  const report = { hashedRan: !!window.hashedRan, unhashedRan: !!window.unhashedRan };
  const settle = (p) => p.then((r) => ({ status: r.status, type: r.headers.get('content-type'),
                                         csp: r.headers.get('content-security-policy') }),
                               (e) => ({ error: String(e) }));
  report.self = await settle(fetch('index.html'));
  report.missing = await settle(fetch('missing.txt'));
  report.broken = await settle(fetch('broken.html'));
  report.types = {};
  for (const f of ['page.js', 'data.json', 'style.css', 'logo.svg', 'image.png', 'blob.bin'])
    report.types[f] = (await settle(fetch(f))).type;
  report.violations = window.violations;
  report.text = document.getElementById('t').textContent;
  __DESKTOP__.core.invoke('test.report', { embedded: report });
});
)js";

const char FRAMED_HTML[] = R"html(<!DOCTYPE html><html><head><meta charset="UTF-8">
<script src="framed.js"></script></head><body>framed</body></html>
)html";

// Reports its own URL and whether it is the top window, so a load inside FRAME_HOST_HTML reports
// top as false.
const char FRAMED_JS[] =
    "__DESKTOP__.core.invoke('test.report', { framed: location.href, top: window === top });";

// An embedded page that frames another one: the same scheme may.
const char FRAME_HOST_HTML[] = R"html(<!DOCTYPE html><html><head><meta charset="UTF-8"></head>
<body><iframe src="framed.html"></iframe></body></html>
)html";

struct Table {
  // Entry i of paths, stored and files describes the same file, in the order of `contents` below.
  std::vector<std::string> paths;
  std::vector<std::vector<std::uint8_t>> stored;
  // Filled in a second loop, only after `stored` is complete and no longer grows.
  std::vector<platform::EmbeddedFile> files;
  std::string hash_source;
  std::vector<platform::CspHash> index_hashes;
  std::vector<platform::PageHashes> pages;
};

std::vector<std::uint8_t> compress(std::string_view text) {
  // The buffer starts at Brotli's worst-case size; `size` goes in as that capacity and comes back
  // as the bytes written, which the resize below keeps.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                             out.data()))
    throw std::runtime_error("brotli encoding failed");
  out.resize(size);
  return out;
}

std::string sha256_source(std::string_view code) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(code.data()),
                    static_cast<gssize>(code.size()));
  // A SHA-256 digest is 32 bytes; `length` goes in as the buffer size and comes back as the digest
  // length.
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  // The policy source form is the quoted 'sha256-' prefix followed by base64 of the raw digest.
  std::string source = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return source;
}

Table& table() {
  // A function-local static is built once, on the first call, and shared by all later calls.
  static Table t = [] {
    Table made;
    const std::pair<const char*, std::string_view> contents[] = {
        {"/index.html", INDEX_HTML},
        {"/page.js", PAGE_JS},
        {"/framed.html", FRAMED_HTML},
        {"/framed.js", FRAMED_JS},
        {"/frame-host.html", FRAME_HOST_HTML},
        {"/data.json", "{\"ok\":true}"},
        {"/style.css", "p { color: black; }"},
        {"/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"/image.png", "\x89PNG not really"},
        {"/blob.bin", "bytes"},
        {"/broken.html", "<p>never served</p>"},
    };
    for (const auto& [path, text] : contents) {
      made.paths.emplace_back(path);
      made.stored.push_back(compress(text));
    }
    // Cut short: the stream no longer decodes.
    auto& broken = made.stored.back();
    broken.resize(broken.size() / 2);
    for (std::size_t i = 0; i < made.paths.size(); ++i)
      made.files.push_back({made.paths[i], made.stored[i]});
    made.hash_source = sha256_source(HASHED_INLINE_SCRIPT);
    made.index_hashes.push_back({platform::CspHashKind::script, made.hash_source});
    // Only "/index.html" gets a hash list, and it sits at index 0 of `pages`, which page_slot
    // depends on.
    made.pages.push_back({"/index.html", made.index_hashes});
    return made;
  }();
  return t;
}

std::size_t file_slot(std::string_view path) {
  const auto& paths = table().paths;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (paths[i] == path) return i;
  // The largest size_t marks a path that is not in the table.
  return std::numeric_limits<std::size_t>::max();
}

std::size_t page_slot(std::string_view path) {
  // "/index.html" is the only page with hashes, at index 0; every other path gets the largest
  // size_t.
  return path == "/index.html" ? 0 : std::numeric_limits<std::size_t>::max();
}

}  // namespace

platform::EmbeddedAssets test_assets() {
  Table& t = table();
  // The two lookups go in as functions over the same static table, so their indexes match t.files
  // and t.pages.
  return {t.files, {}, t.pages, file_slot, page_slot};
}

const std::string& hashed_inline_script_source() { return table().hash_source; }

platform::AppContext test_context(std::string identifier) {
  platform::AppContext context;
  context.config.product_name = "gtk backend tests";
  context.config.identifier = std::move(identifier);
  context.config.content_security_policy = TEST_POLICY;
  // global_api provides the __DESKTOP__ object that every test page calls.
  context.config.global_api = true;
  // The runtime tests count threads in /proc by these two names.
  context.config.work_thread_name = "test-work";
  context.config.task_thread_name = "test-task";
  context.assets = platform::AssetProvider(test_assets());
  // Marks the order of the start-up scripts for the page tests.
  context.global_api_scripts = {
      "window.__order = (window.__order || []).concat(['global:' + typeof window.__DESKTOP__]);"};
  // Every test window may listen, show and hide itself, zoom and ask for a
  // file to save, from the embedded pages and from the loopback server by
  // its address (not by the name "localhost").
  context.manifests = platform::component_manifests();
  auto access = platform::acl::resolve(
      context.manifests, {{.identifier = "test-capability",
                           .windows = {"*"},
                           .webviews = {},
                           .local = true,
                           .remote_urls = {"http://127.0.0.1:*"},
                           .permissions = {"event:default", "window:allow-show",
                                           "window:allow-hide", "webview:allow-set-zoom",
                                           "webview:allow-toggle-devtools", "dialog:allow-save"}}});
  // A failed resolve throws with its message, so no context is returned without an access list.
  if (!access) throw std::runtime_error(access.error().message);
  context.access = std::move(access).value();
  return context;
}

}  // namespace gtk_test
