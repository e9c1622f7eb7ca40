/*
 * Checks the compiled-in asset table against the built distribution folder. It covers which paths
 * the table lists, that each stored stream brotli-decodes to the byte-identical built file with no
 * origin placeholder left in it, and that lookup matches paths exactly. It also checks that every
 * page, even an unknown one, reports the splash script's CSP hash. Each test wraps
 * shell::EMBEDDED_ASSETS in its own platform::AssetProvider, and read_bytes and listed_paths are
 * the shared helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/embedded_assets.hpp"
#include "csp_hash.hpp"
#include "platform/assets/assets.hpp"

// The real table, built from dist/ through its staged copy in the build
// folder.
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Root of the built files that each stored stream is compared against; table keys map onto it by
// dropping their leading slash.
const fs::path BUILT_DIST = BUILT_DIST_DIR;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, so a
// missing built file shows up as a failed comparison rather than an exception.
Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keeps the order asset_list yields. EveryStreamDecodesToTheBuiltFile compares this unsorted
// result with a sorted list, so that test also requires the table to list its paths in sorted
// order.
std::vector<std::string> listed_paths(const platform::AssetProvider& assets) {
  std::vector<std::string> paths;
  for (const auto& [path, stored] : assets.asset_list()) paths.emplace_back(path);
  return paths;
}

TEST(EmbeddedAssets, HoldsTheSevenFilesOfTheBuiltInPages) {
  std::vector<std::string> paths = listed_paths(platform::AssetProvider(shell::EMBEDDED_ASSETS));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"/index.html", "/quorvanta-logo-dark.svg",
                                             "/quorvanta-logo-light.svg", "/shortcuts.css",
                                             "/shortcuts.html", "/splash.css", "/splash.js"}));
}

TEST(EmbeddedAssets, EveryStreamDecodesToTheBuiltFile) {
  const platform::AssetProvider assets(shell::EMBEDDED_ASSETS);
  std::vector<std::string> built;
  // Turns each built file into the table's key form: a leading slash plus its path relative to the
  // folder, with forward slashes, so dist/index.html becomes /index.html.
  for (const auto& entry : fs::recursive_directory_iterator(BUILT_DIST))
    if (entry.is_regular_file())
      built.push_back("/" + entry.path().lexically_relative(BUILT_DIST).generic_string());
  std::sort(built.begin(), built.end());
  EXPECT_EQ(listed_paths(assets), built);

  for (const auto& [path, stored] : assets.asset_list()) {
    const auto decoded = platform::brotli_decode(stored);
    ASSERT_TRUE(decoded) << path;
    // substr(1) drops the leading slash, so the key is joined under the built folder instead of
    // replacing it as an absolute path.
    EXPECT_EQ(*decoded, read_bytes(BUILT_DIST / std::string(path.substr(1)))) << path;
    const std::string text(decoded->begin(), decoded->end());
    // A placeholder left in any decoded file would mean the build never substituted the web origin
    // into it.
    EXPECT_EQ(text.find("@QUORVANTA_WEB_ORIGIN@"), std::string::npos) << path;
  }
}

TEST(EmbeddedAssets, LookupIsExact) {
  const platform::AssetProvider assets(shell::EMBEDDED_ASSETS);
  const auto page = assets.asset_lookup("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, read_bytes(BUILT_DIST / "index.html"));
  // Neither a different letter case nor a missing leading slash finds the page.
  EXPECT_FALSE(assets.asset_lookup("/Index.html"));
  EXPECT_FALSE(assets.asset_lookup("index.html"));
}

TEST(EmbeddedAssets, EveryPageCarriesTheSplashScriptHash) {
  const platform::AssetProvider assets(shell::EMBEDDED_ASSETS);
  const auto script = assets.asset_lookup("/splash.js");
  ASSERT_TRUE(script);
  const std::string hash = asset_table::csp_sha256(*script);
  // 53 characters: 8 for the opening quote and sha256-, 44 base64 characters for a 32-byte digest,
  // and 1 for the closing quote.
  ASSERT_EQ(hash.size(), 53u);
  ASSERT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("'"));

  // A stylesheet and an unknown path get the same single hash, so the list does not depend on
  // which path is asked for.
  for (const char* path : {"/index.html", "/shortcuts.html", "/splash.css", "/no-such-page.html"}) {
    const auto hashes = assets.page_script_hashes(path);
    ASSERT_EQ(hashes.size(), 1u) << path;
    EXPECT_EQ(hashes[0].kind, platform::CspHashKind::script) << path;
    EXPECT_EQ(hashes[0].text, hash) << path;
  }
}

}  // namespace
