/*
 * Tests which pages count as public ones under the base URL, and which page URLs are kept as the
 * last session. Saving writes the URL to "last-session.txt" under the app's data directory, unless
 * the page is the root, a locale home, a sign-in or sign-up page, a public page or one from
 * another origin. A skipped page leaves the previous file as it was. Each write replaces the whole
 * file without leaving temporary files, and concurrent writers never mix their content.
 */
#include <gtest/gtest.h>

#include "context/build_config.hpp"
#include "test_support.hpp"
#include "windows/last_session.hpp"

namespace shell {
namespace {

// Paths are joined to the configured base, so the cases hold whatever that base is.
constexpr const char* BASE = build_config::QUORVANTA_WEB_URL;

struct PageCase {
  const char* path;
  bool marketing;
};

TEST(IsMarketingPage, KnowsTheLocaleHomesAndPublicPages) {
  // Only "en" and "ar" in lowercase count as locales, with one slash before a lowercase public
  // page directly below them; a query or fragment does not change the answer.
  const PageCase cases[] = {
      {"/en", true},
      {"/ar/", true},
      {"/en/pricing", true},
      {"/ar/blog/some-post", true},
      {"/en/e-invoicing-", true},
      {"/en/uae-e-invoicing-guide", true},
      {"/en/white-label-e-invoicing-uae", true},
      {"/en/support?x=1#y", true},
      {"/fr/pricing", false},
      {"/EN/pricing", false},
      {"/en//pricing", false},
      {"/pricing", false},
      {"/en/Pricing", false},
      {"/en/invoices/pricing", false},
      {"/en/invoices", false},
      {"/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_marketing_page(std::string(BASE) + c.path), c.marketing) << c.path;
  // Neither a string that is not a URL nor an empty one counts as a public page.
  EXPECT_FALSE(is_marketing_page("not a url"));
  EXPECT_FALSE(is_marketing_page(""));
}

struct SaveCase {
  std::string url;
  bool saved;
};

class SaveLastSession : public ::testing::Test {
 protected:
  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  std::filesystem::path file = dir.path() / testing::TEST_IDENTIFIER / "last-session.txt";
};

TEST_F(SaveLastSession, SkipsRootLocaleHomesAuthAndPublicPages) {
  const std::string base = BASE;
  // A path that is not a public page under a locale, such as "/fr/pricing" or "/en-sign-in", is
  // saved in full with its query and fragment.
  const SaveCase cases[] = {
      {base + "/", false},
      {base + "/en/", false},
      {base + "/ar", false},
      {base + "/en/sign-in?next=%2Fen%2Finvoices", false},
      {base + "/ar/sign-up/verify", false},
      {base + "/en/pricing", false},
      {base + "/ar/blog/some-post", false},
      {base + "/en/invoices/42?tab=lines#top", true},
      {base + "/fr/pricing", true},
      {base + "/EN/pricing", true},
      {base + "/en//pricing", true},
      {base + "/pricing", true},
      {base + "/en-sign-in", true},
      // Pages of other origins, which a redirect may show in the window.
      {"about:blank", false},
      {"https://login.identity.example/en/invoices", false},
      {"http://127.0.0.1:1/en/invoices", false},
      {"data:text/html,<p>x</p>", false},
  };
  for (const auto& c : cases) {
    // Removed first, so each case shows only what this one call wrote.
    std::filesystem::remove(file);
    save_last_session(*fx.app, c.url);
    if (c.saved)
      EXPECT_EQ(testing::read_file(file), c.url) << c.url;
    else
      EXPECT_FALSE(std::filesystem::exists(file)) << c.url;
  }
}

TEST_F(SaveLastSession, ASkippedPageKeepsThePreviousOne) {
  const std::string invoice = std::string(BASE) + "/en/invoices/42";
  save_last_session(*fx.app, invoice);
  save_last_session(*fx.app, std::string(BASE) + "/en/sign-in");
  // A sign-in page is skipped, so the invoice URL stays in the file.
  EXPECT_EQ(testing::read_file(file), invoice);
}

TEST_F(SaveLastSession, AForeignPageKeepsTheApplicationsLastPage) {
  const std::string invoice = std::string(BASE) + "/en/invoices/42";
  save_last_session(*fx.app, invoice);
  save_last_session(*fx.app, "https://phish.example/en/invoices/42");
  EXPECT_EQ(testing::read_file(file), invoice);
}

TEST_F(SaveLastSession, ReplacesTheWholeFileAndLeavesNoTempFiles) {
  save_last_session(*fx.app, std::string(BASE) + "/en/invoices/a-much-longer-path/42");
  save_last_session(*fx.app, std::string(BASE) + "/en/x");
  EXPECT_EQ(testing::read_file(file), std::string(BASE) + "/en/x");
  // The shorter second URL leaves no tail of the first, and the directory holds only the session
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST_F(SaveLastSession, WritersNeverLeaveAMixedFile) {
  std::vector<std::thread> writers;
  const std::string a = std::string(BASE) + "/en/invoices/" + std::string(3000, 'a');
  const std::string b = std::string(BASE) + "/en/reports/" + std::string(10, 'b');
  // Eight threads, four writing a URL of over 3000 characters and four a short one, fifty times
  // each; the file must end up as exactly one of the two.
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&, i] {
      for (int n = 0; n < 50; ++n) save_last_session(*fx.app, i % 2 ? a : b);
    });
  for (auto& w : writers) w.join();
  const auto content = testing::read_file(file);
  EXPECT_TRUE(content == a || content == b);
}

TEST_F(SaveLastSession, NoDataDirectoryWritesNothing) {
  fx.backend->set_data_root(std::nullopt);
  // Without a data root there is no session file path, and saving creates nothing.
  EXPECT_EQ(session_file_path(*fx.app), std::nullopt);
  save_last_session(*fx.app, std::string(BASE) + "/en/invoices/42");
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace shell
