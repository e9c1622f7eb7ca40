/*
 * Tests the application context that shell::build_app_context assembles from the embedded assets
 * and the shell's command names. It checks the configuration, the package identity, the content
 * security policy, component settings, the default window icon and the served assets. Where values
 * depend on the build, the expectations are derived from build_config constants rather than
 * written out. A fake backend stands in for the platform when the data directory is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/build_config.hpp"
#include "context/default_window_icon.hpp"
#include "context/embedded_assets.hpp"
#include "platform/fake/fake_backend.hpp"

namespace {

// Keeps empty pieces, so "a..b" on "." gives {"a","","b"}. When no separator remains, substr with
// npos takes the rest of the text.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + separator.size();
  }
}

// The host of the build's web-application URL.
std::string web_host() {
  const std::string url = build_config::QUORVANTA_WEB_URL;
  const std::size_t start = url.find("://") + 3;
  return url.substr(start, url.find_first_of(":/", start) - start);
}

class AppContextTest : public ::testing::Test {
 protected:
  // Each TEST_F gets a freshly built context, so moving it away in one test does not affect the
  // others.
  platform::AppContext context =
      shell::build_app_context(shell::EMBEDDED_ASSETS, shell::shell_command_names());
};

TEST_F(AppContextTest, ProductNameIsNotTheDisplayName) {
  EXPECT_EQ(context.config.product_name, "QuorvANta UAE FTA e-invoicing");
  // Byte lengths are checked alongside the text so that stray or invisible characters show up.
  EXPECT_EQ(context.config.product_name.size(), 29u);
  // What the desktop's notifications name, as the desktop entry does.
  EXPECT_EQ(context.config.display_name, "Quorvanta E-Invoice");
  EXPECT_EQ(context.package.name, context.config.product_name);
  EXPECT_EQ(context.package.package_name, "quorvanta-einvoice-desktop");
  EXPECT_EQ(context.package.package_name.size(), 26u);
  EXPECT_EQ(context.package.authors, "");

  const std::string& description = context.package.description;
  for (const char* part : {"Quorvanta E-Invoice desktop shell", "\u2014", "thin web-view wrapper",
                           "e-invoicing web application"})
    EXPECT_NE(description.find(part), std::string::npos) << part;
  EXPECT_TRUE(description.ends_with("."));
}

TEST_F(AppContextTest, VersionIsOneZeroNine) {
  EXPECT_EQ(context.config.version, "1.0.9");
  EXPECT_EQ(context.package.version, (platform::SemanticVersion{1, 0, 9, "", ""}));
  EXPECT_TRUE(context.package.version.pre_release.empty());
  EXPECT_TRUE(context.package.version.build.empty());
}

TEST(PackageIdentity, AVersionThatIsNoSemanticVersionPanics) {
  // The threadsafe style runs the death test in a re-executed child process, so the process exit
  // with code 101 does not end the test run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A version with only two parts is rejected by exiting, while a pre-release suffix is parsed
  // into its own field.
  EXPECT_EXIT(shell::make_package_identity("1.0"), ::testing::ExitedWithCode(101),
              "package version `1.0` is not a semantic version");
  EXPECT_EQ(shell::make_package_identity("2.1.0-rc.1").version,
            (platform::SemanticVersion{2, 1, 0, "rc.1", ""}));
}

TEST_F(AppContextTest, PolicyHasNineDirectivesInOrder) {
  const std::string_view policy = shell::CONTENT_SECURITY_POLICY;
  EXPECT_EQ(context.config.content_security_policy, policy);
  EXPECT_TRUE(policy.starts_with("default-src 'self'"));
  EXPECT_TRUE(policy.ends_with("frame-ancestors 'none'"));
  // Eight "; " separators mean nine directives, and no double spaces may hide between them.
  EXPECT_EQ(std::count(policy.begin(), policy.end(), ';'), 8);
  EXPECT_EQ(policy.find("  "), std::string_view::npos);

  // The image and connection sources allow every subdomain of the maker domain over https.
  const std::string maker = std::string("https://*.") + build_config::MAKER_DOMAIN;
  EXPECT_EQ(split(policy, "; "), (std::vector<std::string>{
                                     "default-src 'self'",
                                     "script-src 'self'",
                                     "style-src 'self' 'unsafe-inline'",
                                     "img-src 'self' data: " + maker,
                                     "font-src 'self' data:",
                                     "connect-src 'self' ipc: http://ipc.localhost " + maker,
                                     "object-src 'none'",
                                     "base-uri 'self'",
                                     "frame-ancestors 'none'",
                                 }));
}

TEST_F(AppContextTest, ConfigurationSwitches) {
  EXPECT_TRUE(context.config.global_api);
  EXPECT_EQ(context.config.frontend_dist, "../dist");
  EXPECT_EQ(
      context.config.icon_files,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
}

TEST_F(AppContextTest, IdentifierIsTheMakersDomainReversedAndNamesTheDataDirectory) {
  const std::string identifier = context.config.identifier;
  EXPECT_EQ(identifier, build_config::IDENTIFIER);
  const auto labels = split(identifier, ".");
  EXPECT_EQ(labels.size(), 4u);
  auto domain = split(build_config::MAKER_DOMAIN, ".");
  std::reverse(domain.begin(), domain.end());
  // std::equal walks the reversed domain's labels only, so the identifier must start with them and
  // may have more labels after.
  EXPECT_TRUE(std::equal(domain.begin(), domain.end(), labels.begin())) << identifier;

  // The context is moved into the fake app and is not used by this test afterwards.
  auto fake = platform::fake::make_fake_app("/data-root", std::move(context));
  auto dir = fake.app->app_data_dir();
  ASSERT_TRUE(dir);
  // The app data directory is the fake root joined with the identifier.
  EXPECT_EQ(*dir, std::filesystem::path("/data-root") / identifier);
}

TEST_F(AppContextTest, TwoComponentsHaveSettings) {
  const auto& components = context.config.components;
  ASSERT_EQ(components.size(), 2u);

  // The mobile deep-link host is derived from the build's web URL, so the test follows the build
  // configuration.
  const platform::Json expected_deep_links = {
      {"desktop", {{"schemes", {"quorvanta-einvoice"}}}},
      {"mobile", platform::Json::array({{{"host", web_host()}, {"pathPrefix", {"/"}}}})},
  };
  ASSERT_TRUE(components.contains("deep-link"));
  EXPECT_EQ(components.at("deep-link"), expected_deep_links) << components.at("deep-link").dump();

  ASSERT_TRUE(components.contains("url-opener"));
  EXPECT_TRUE(components.at("url-opener").is_object());
  EXPECT_TRUE(components.at("url-opener").empty());
}

TEST_F(AppContextTest, IconIsTheShieldOnTheConstantPixels) {
  ASSERT_TRUE(context.default_window_icon);
  const auto& icon = *context.default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // The icon must point at the constant pixel data itself; "a copy" is printed only if it does
  // not.
  EXPECT_EQ(icon.rgba.data(), shell::DEFAULT_WINDOW_ICON.data()) << "a copy";
  // The shield on a transparent ground: clear corners, an opaque centre, and
  // about a third of the pixels clear, more than half opaque (the drawing is
  // ours: 319 and 594 of 1,024).
  const auto alpha = [&](std::size_t x, std::size_t y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  std::size_t clear = 0, opaque = 0;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x) {
      clear += alpha(x, y) == 0;
      opaque += alpha(x, y) == 255;
    }
  // Ranges rather than exact counts, so small edits to the drawing still pass.
  EXPECT_GE(clear, 256u);
  EXPECT_LE(clear, 400u);
  EXPECT_GE(opaque, 512u);
  EXPECT_LE(opaque, 700u);
  const std::pair<std::size_t, std::size_t> corners[] = {{0, 0}, {31, 0}, {0, 31}, {31, 31}};
  for (auto [x, y] : corners) EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  EXPECT_EQ(alpha(16, 16), 255) << "the centre";
  // Only a default window icon is set; there is neither an app icon nor a tray icon.
  EXPECT_FALSE(context.app_icon);
  EXPECT_FALSE(context.tray_icon);
}

TEST_F(AppContextTest, ServesTheBuiltPages) {
  namespace fs = std::filesystem;
  // BUILT_DIST_DIR comes from the build and names the folder of built pages.
  const fs::path dist = BUILT_DIST_DIR;
  std::vector<std::string> served, built;
  for (const auto& [path, stored] : context.assets.asset_list()) served.emplace_back(path);
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = "/" + entry.path().lexically_relative(dist).generic_string();
    built.push_back(path);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // Every built file must be served with identical bytes under its "/"-rooted path.
    EXPECT_EQ(context.assets.asset_lookup(path), bytes) << path;
  }
  std::sort(served.begin(), served.end());
  std::sort(built.begin(), built.end());
  // Sorting both lists makes the comparison independent of listing order, so no file may be served
  // without being built or built without being served.
  EXPECT_EQ(served, built);
  EXPECT_FALSE(context.assets.asset_lookup("/missing.html"));
}

}  // namespace
