/*
 * Tests platform::AssetProvider over the fixture table that the build generates from
 * tests/unit/asset_fixtures. The table holds each file as a Brotli stream, found through a slot
 * function. The tests cover exact path lookup and listing order, decoding to the staged files,
 * substitution of the web origin placeholder, and per-page CSP hashes. They also cover independent
 * buffers, concurrent lookups, and refusal of empty tables, corrupt streams and out-of-range
 * slots. The last tests drive platform::brotli_decode directly with truncated, padded, foreign and
 * very large streams.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "context/build_config.hpp"
#include "csp_hash.hpp"
#include "platform/assets/assets.hpp"

namespace fixture {
// Generated from tests/unit/asset_fixtures by the same build step as the
// real table.
extern const platform::EmbeddedAssets TEST_ASSETS;
}  // namespace fixture

namespace {

namespace fs = std::filesystem;
using platform::AssetProvider;
using platform::CspHash;
using platform::CspHashKind;
using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// "scheme://host[:port]" of the build's web-application URL.
std::string web_origin() {
  const std::string url = build_config::QUORVANTA_WEB_URL;
  const std::size_t authority = url.find("://") + 3;
  // If the URL has no path, find returns npos and the whole URL is the origin.
  return url.substr(0, url.find('/', authority));
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // Searching again after the inserted text keeps a replacement that contains `from` from being
  // rescanned forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
  return text;
}

std::vector<std::pair<CspHashKind, std::string>> as_pairs(const std::vector<CspHash>& hashes) {
  std::vector<std::pair<CspHashKind, std::string>> pairs;
  for (const CspHash& h : hashes) pairs.emplace_back(h.kind, std::string(h.text));
  return pairs;
}

// Every regular file under `root` as a path with a leading "/", sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      paths.push_back("/" + entry.path().lexically_relative(root).generic_string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

const fs::path SOURCE = ASSET_FIXTURES_SOURCE;
// SOURCE holds the fixture files as written, and STAGED holds them after the build step, which is
// what lookups must return.
const fs::path STAGED = ASSET_FIXTURES_STAGED;

// Hashes of the fixture files, taken with `openssl dgst -sha256 -binary | base64`.
constexpr char APP_JS_HASH[] = "'sha256-CNHaRKjQxiaOpiEVtu4ki5apf1tX/5Sd0IpEPa6lr3c='";
// "body { color: #123; }"
constexpr char INDEX_STYLE_HASH[] = "'sha256-th1+UYo0PO8/EArm9Yine/cqNbBRyib1ihOXskfx34Q='";
// "inline();\nnext();\n": the page has CR LF there, which the browser reads as LF.
constexpr char INDEX_SCRIPT_HASH[] = "'sha256-kBlkCOXzz1crnhxV3wHwhMK3AOhH6NE0f3nIiXjrWPE='";

TEST(AssetProvider, LooksUpExactPathsOnly) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  struct Case {
    std::string path;
    bool found;
  };
  // Paths must match byte for byte: no case folding, no missing leading slash, no trailing or
  // doubled slashes. An embedded NUL also defeats the match; the string is built with explicit
  // length 12 so that the NUL is kept.
  const Case cases[] = {
      {"/index.html", true},
      {"/sub/origin.js", true},
      {"/empty.txt", true},
      {"/Index.html", false},
      {"/INDEX.HTML", false},
      {"index.html", false},
      {"sub/origin.js", false},
      {"/index.html/", false},
      {"//index.html", false},
      {"/index.htm", false},
      {"/index.html ", false},
      {std::string("/index.html\0", 12), false},
      {"/sub", false},
      {"/sub/", false},
      {"/", false},
      {"", false},
      {"/missing.js", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(assets.asset_lookup(c.path).has_value(), c.found) << '"' << c.path << '"';
}

TEST(AssetProvider, ListsEveryFileOfTheFolderInPathOrder) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  std::vector<std::string> listed;
  for (const auto& [path, stored] : assets.asset_list()) listed.emplace_back(path);
  // The listing must equal the sorted file tree of both folders, so no file is dropped and none is
  // added.
  EXPECT_EQ(listed, tree(SOURCE));
  EXPECT_EQ(listed, tree(STAGED));
}

TEST(AssetProvider, EveryStreamDecodesToItsStagedFile) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  for (const auto& [path, stored] : assets.asset_list()) {
    const Bytes file = read_bytes(STAGED / std::string(path.substr(1)));
    // stored is the compressed stream, and decoding it directly must give the same bytes as a
    // lookup.
    EXPECT_EQ(platform::brotli_decode(stored), file) << path;
    EXPECT_EQ(assets.asset_lookup(path), file) << path;
  }
  const auto empty = assets.asset_lookup("/empty.txt");
  ASSERT_TRUE(empty.has_value());
  // An empty file is still found, as an empty buffer rather than a missing one.
  EXPECT_TRUE(empty->empty());
}

TEST(AssetProvider, TextFilesGetTheWebOriginAndNothingElseChanges) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  const std::string origin = web_origin();
  for (const char* path : {"/index.html", "/sub/origin.js"}) {
    const std::string source = text_of(read_bytes(SOURCE / (path + 1)));
    ASSERT_NE(source.find("@QUORVANTA_WEB_ORIGIN@"), std::string::npos) << path;
    const std::string served = text_of(*assets.asset_lookup(path));
    // Every placeholder occurrence in the source must be replaced by the origin, and nothing else
    // may change.
    EXPECT_EQ(served, replace_all(source, "@QUORVANTA_WEB_ORIGIN@", origin)) << path;
  }
  EXPECT_NE(text_of(*assets.asset_lookup("/sub/origin.js")).find("'" + origin + "'"),
            std::string::npos);
  // Other @NAME@ texts are no placeholders, and binary files are not text.
  EXPECT_EQ(assets.asset_lookup("/style.css"), read_bytes(SOURCE / "style.css"));
  EXPECT_EQ(assets.asset_lookup("/blob.bin"), read_bytes(SOURCE / "blob.bin"));
}

TEST(AssetProvider, GlobalHashesHoldOneScriptHashPerScriptFile) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  // origin.js depends on the build's origin, so its hash is computed here instead of written as a
  // constant.
  const std::string origin_js = asset_table::csp_sha256(*assets.asset_lookup("/sub/origin.js"));
  const std::vector<std::pair<CspHashKind, std::string>> expected = {
      {CspHashKind::script, APP_JS_HASH}, {CspHashKind::script, origin_js}};
  // Unknown paths, non-pages and pages without inline code all get the global list: one script
  // hash per script file, in listing order.
  EXPECT_EQ(as_pairs(assets.page_script_hashes("/no-such-page.html")), expected);
  EXPECT_EQ(as_pairs(assets.page_script_hashes("/style.css")), expected);
  EXPECT_EQ(as_pairs(assets.page_script_hashes("/plain.html")), expected);
}

TEST(AssetProvider, PagesAddTheHashesOfTheirInlineCode) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  const auto hashes = as_pairs(assets.page_script_hashes("/index.html"));
  // index.html gets the two global hashes first, then one per inline block in page order: the
  // style, then the script. hashes[1] is origin.js's hash, checked above.
  ASSERT_EQ(hashes.size(), 4u);
  EXPECT_EQ(hashes[0].second, APP_JS_HASH);
  EXPECT_EQ(hashes[2], std::make_pair(CspHashKind::style, std::string(INDEX_STYLE_HASH)));
  EXPECT_EQ(hashes[3], std::make_pair(CspHashKind::script, std::string(INDEX_SCRIPT_HASH)));
  // Keys are exact here too.
  EXPECT_EQ(assets.page_script_hashes("/Index.html").size(), 2u);
  EXPECT_EQ(assets.page_script_hashes("index.html").size(), 2u);
}

TEST(AssetProvider, EveryLookupReturnsABufferOfItsOwn) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  auto first = assets.asset_lookup("/index.html");
  const auto second = assets.asset_lookup("/index.html");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_NE(first->data(), second->data());
  // Overwriting one buffer must leave later lookups untouched.
  first->assign(first->size(), 0);
  EXPECT_EQ(assets.asset_lookup("/index.html"), second);
}

TEST(AssetProvider, LookupsRunFromManyThreadsAtOnce) {
  const AssetProvider assets(fixture::TEST_ASSETS);
  const Bytes expected = read_bytes(STAGED / "index.html");
  std::vector<int> good(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < good.size(); ++t)
    threads.emplace_back([&, t] {
      // Each thread counts into its own slot, so the counters need no locking; the comparison adds
      // 1 per matching lookup.
      for (int i = 0; i < 50; ++i) good[t] += assets.asset_lookup("/index.html") == expected;
    });
  for (auto& thread : threads) thread.join();
  // 8 threads × 50 lookups, and every one must decode correctly.
  EXPECT_EQ(good, std::vector<int>(8, 50));
}

TEST(AssetProvider, AnEmptyTableFindsNothing) {
  const AssetProvider assets(platform::EmbeddedAssets{});
  EXPECT_FALSE(assets.asset_lookup("/index.html"));
  EXPECT_TRUE(assets.asset_list().empty());
  EXPECT_TRUE(assets.page_script_hashes("/index.html").empty());
}

// A table of one file "/a.txt" over `stored`, found through `slot`.
struct OneFileTable {
  OneFileTable(Bytes bytes, std::size_t (*slot)(std::string_view)) : stored(std::move(bytes)) {
    file = {"/a.txt", stored};
    table.files = {&file, 1};
    table.file_slot = slot;
  }
  Bytes stored;
  platform::EmbeddedFile file;
  platform::EmbeddedAssets table;
};

std::size_t first_slot(std::string_view) { return 0; }
// One past any index a one-file table has.
std::size_t slot_past_the_end(std::string_view) { return 7; }

Bytes stored_stream(std::string_view path) {
  for (const auto& [p, stored] : AssetProvider(fixture::TEST_ASSETS).asset_list())
    if (p == path) return Bytes(stored.begin(), stored.end());
  return {};
}

TEST(AssetProvider, ACorruptStreamIsNotFound) {
  const Bytes good = stored_stream("/index.html");
  ASSERT_FALSE(good.empty());
  {
    OneFileTable one(good, first_slot);
    EXPECT_EQ(AssetProvider(one.table).asset_lookup("/a.txt"), read_bytes(STAGED / "index.html"));
  }
  Bytes bad = good;
  // Overwriting the second half with 0xff breaks the stream, and lookup must report not found
  // rather than return partial bytes.
  std::fill(bad.begin() + bad.size() / 2, bad.end(), 0xff);
  OneFileTable one(bad, first_slot);
  EXPECT_FALSE(AssetProvider(one.table).asset_lookup("/a.txt"));
}

TEST(AssetProvider, ASlotOutsideTheTableIsNotFound) {
  OneFileTable one(stored_stream("/app.js"), slot_past_the_end);
  // A slot outside the table is treated as not found.
  EXPECT_FALSE(AssetProvider(one.table).asset_lookup("/a.txt"));
}

TEST(BrotliDecode, NeedsOneWholeStreamAndNothingAfterIt) {
  const Bytes stream = stored_stream("/blob.bin");
  const Bytes content = read_bytes(SOURCE / "blob.bin");
  ASSERT_EQ(platform::brotli_decode(stream), content);

  // Every strict prefix, from empty up to one byte short, must be refused.
  for (std::size_t size = 0; size < stream.size(); ++size)
    EXPECT_FALSE(platform::brotli_decode({stream.data(), size})) << "prefix of " << size;

  // Any bytes after a complete stream, even a second full copy of the stream, must be refused.
  for (const Bytes& tail : {Bytes{0x00}, Bytes{0x06}, stream}) {
    Bytes longer = stream;
    longer.insert(longer.end(), tail.begin(), tail.end());
    EXPECT_FALSE(platform::brotli_decode(longer)) << tail.size() << " bytes after the stream";
  }
}

TEST(BrotliDecode, RejectsInputThatIsNoStream) {
  for (const Bytes& input :
       {bytes_of("plain text, not brotli"), Bytes(64, 0xff), Bytes{0x0b}, Bytes{0x81, 0x00}})
    EXPECT_FALSE(platform::brotli_decode(input)) << text_of(input);
}

TEST(BrotliDecode, DecodesOutputMuchLargerThanItsWindow) {
  // 3 MiB of varied text through a 64 KiB window: the decoder hands its
  // output over in many pieces.
  std::string text;
  // The uint32 multiplication wraps, so the numbers vary; a newline follows every i divisible by
  // 7, and the loop stops past 3 MiB.
  for (std::uint32_t i = 0; text.size() < (3u << 20); ++i)
    text += std::to_string(i * 2654435761u) + (i % 7 ? " " : "\n");
  // The buffer is sized to the encoder's worst case, and size is then updated to the bytes
  // actually written.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  Bytes stream(size);
  // Quality 1 and a window of 2^16 bytes (64 KiB) in text mode.
  ASSERT_TRUE(BrotliEncoderCompress(1, 16, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    stream.data()));
  stream.resize(size);
  EXPECT_EQ(platform::brotli_decode(stream), bytes_of(text));
}

}  // namespace
