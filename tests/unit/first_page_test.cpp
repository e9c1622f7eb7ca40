/*
 * Tests how the shell picks the first URL to open. resolve_initial_url prefers a pending deep link
 * and clears it once used. Otherwise it takes the URL saved in last-session.txt when that URL
 * passes the checks the cases below pin down, and in every other case it falls back to the sign-in
 * page. The FirstPage fixture writes that file into a temporary directory beside a fake app from
 * make_shell_app. The helpers derive same-origin and other-origin URLs from the configured web
 * URL, so the cases hold whatever that URL is.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <utility>

#include "context/build_config.hpp"
#include "lib/log.hpp"
#include "test_support.hpp"
#include "windows/first_page.hpp"

namespace shell {
namespace {

using platform::url::Url;

// The web application's origin with another port, scheme or host.
std::string web_url() { return build_config::QUORVANTA_WEB_URL; }
// Keeps scheme and hostname but sets the port. With effective_port() this names the same origin;
// with any other port it names a different one.
std::string with_port(const std::string& port) {
  auto base = *Url::parse(web_url());
  return base.scheme() + "://" + base.hostname() + ":" + port;
}
// Swaps https for http or the reverse and keeps host, which includes any explicit port, so only
// the scheme differs.
std::string with_other_scheme() {
  auto base = *Url::parse(web_url());
  return (base.scheme() == "https" ? "http://" : "https://") + base.host();
}
// The port the web URL uses, written out even where the URL leaves it out.
std::string effective_port() { return std::to_string(*Url::parse(web_url())->port_or_default()); }

class FirstPage : public ::testing::Test {
 protected:
  void save(const std::string& content) {
    testing::write_file(dir.path() / testing::TEST_IDENTIFIER / "last-session.txt", content);
  }
  // Returns the href so results compare in the URL parser's normalised form.
  std::string resolve() { return resolve_initial_url(*fx.app).href(); }

  // Declared before fx because members initialise in declaration order, and the fake app is built
  // inside this directory.
  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
};

TEST(SignInUrl, IsTheWebUrlFollowedByTheSignInPath) {
  EXPECT_EQ(sign_in_url(), web_url() + "/en/sign-in");
  // Read back, it is the sign-in page of the web application's own origin.
  auto url = Url::parse(sign_in_url());
  ASSERT_TRUE(url) << sign_in_url();
  auto base = *Url::parse(web_url());
  EXPECT_EQ(url->protocol(), base.protocol());
  EXPECT_EQ(url->host(), base.host());
  EXPECT_EQ(url->pathname(), "/en/sign-in");
  EXPECT_EQ(url->search(), "");
  EXPECT_EQ(url->hash(), "");
}

struct SessionCase {
  std::string content;
  std::string expected;  // empty: the sign-in page
};

TEST_F(FirstPage, TakesTheLastSessionOnlyFromTheWebOrigin) {
  const std::string invoice = web_url() + "/en/invoices/42?tab=lines#top";
  // Leading and trailing ASCII and Unicode whitespace is trimmed before parsing. A non-UTF-8
  // prefix, another scheme, host or port, a path outside the accepted ones, a non-URL, and an
  // oversize file each fall back to sign-in.
  const SessionCase cases[] = {
      {invoice, invoice},
      {invoice + "\n", invoice},
      {"  \t" + invoice + " \r\n", invoice},
      {with_port(effective_port()) + "/en/invoices/1",
       with_port(effective_port()) + "/en/invoices/1"},
      {with_other_scheme() + "/en/invoices/1", ""},
      {"https://evil.example/en/invoices/1", ""},
      {with_port("1") + "/en/invoices/1", ""},
      {web_url() + "/en", ""},
      {web_url() + "/ar/pricing", ""},
      {web_url() + "/en/e-invoicing-uae", ""},
      {"about:blank", ""},
      {"", ""},
      {"   \n", ""},
      {"not a url", ""},
      {std::string("\xff\xfe") + invoice, ""},
      {"\u00a0" + invoice + "\u00a0", invoice},
      {"\u3000\u2028" + invoice + "\u0085\u202f", invoice},
      // Far longer than any URL the shell saves.
      {web_url() + "/en/invoices?q=" + std::string(70 * 1024, 'a'), ""},
  };
  for (const auto& c : cases) {
    save(c.content);
    // An empty expectation stands for the sign-in page. Both sides go through Url::parse, so the
    // comparison is in normalised form.
    const std::string expected = c.expected.empty() ? sign_in_url() : c.expected;
    EXPECT_EQ(resolve(), Url::parse(expected)->href()) << c.content;
  }
}

TEST_F(FirstPage, MissingFileOpensTheSignInPage) {
  EXPECT_EQ(resolve(), Url::parse(sign_in_url())->href());
}

// Each kind puts something that is not a regular file where the session file goes. Reading a fifo
// with no writer would block, and reading /dev/zero would never end, so resolve must decline all
// of them and open sign-in.
TEST_F(FirstPage, WhatIsNoRegularFileCountsAsNoFileAndNeverBlocks) {
  const auto path = dir.path() / testing::TEST_IDENTIFIER / "last-session.txt";
  std::filesystem::create_directories(path.parent_path());
  const std::pair<const char*, std::function<void()>> kinds[] = {
      {"folder", [&] { std::filesystem::create_directory(path); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const auto& [kind, plant] : kinds) {
    // Clears whatever the previous kind left, because create_directory, mkfifo and create_symlink
    // all need the name to be free.
    std::filesystem::remove_all(path);
    plant();
    EXPECT_EQ(resolve(), Url::parse(sign_in_url())->href()) << kind;
  }
}

TEST_F(FirstPage, PendingDeepLinkWinsOverTheLastSessionAndIsTaken) {
  save(web_url() + "/en/invoices/42");
  // The deep link is a path plus query and fragment, appended to the web URL. After use the test
  // expects it reset to nullopt, so a later resolve falls back to the session file.
  fx.app->try_state<PendingDeepLink>()->path = "/ar/reports?year=2026#q1";
  EXPECT_EQ(resolve(), web_url() + "/ar/reports?year=2026#q1");
  EXPECT_EQ(fx.app->try_state<PendingDeepLink>()->path, std::nullopt);
}

TEST_F(FirstPage, DeepLinkToAnotherHostIsDropped) {
  // "quorvanta-einvoice:////en/x" maps to "//en/x", which names the host "en".
  save(web_url() + "/en/invoices/42");
  fx.app->try_state<PendingDeepLink>()->path = "//en/x";
  // The rejected link does not lead to sign-in either; the saved session still wins.
  EXPECT_EQ(resolve(), web_url() + "/en/invoices/42");
}

// The log slot is filled once per process, so the log lines are read from a
// child process of the test.
TEST_F(FirstPage, LogsTheChoiceOnlyOnTheSessionAndSignInBranches) {
  // The child writes this log inside the shared temporary directory, so the parent can read it
  // after the child exits.
  const auto log = dir.path() / testing::TEST_IDENTIFIER / "vq-desktop.log";
  save(" " + web_url() + "/en/invoices/42\n");
  // Three resolves run in the child: from the session file, from a deep link, then with no file at
  // all. Only the first and third are expected to log, so the deep-link branch writes nothing.
  EXPECT_EXIT(
      {
        set_app_handle(fx.app);
        resolve();
        fx.app->try_state<PendingDeepLink>()->path = "/en/settings";
        resolve();
        std::filesystem::remove(dir.path() / testing::TEST_IDENTIFIER / "last-session.txt");
        resolve();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Read only after EXPECT_EXIT has waited for the child, so every line the child wrote is there.
  EXPECT_EQ(testing::lines_of(testing::read_file(log)),
            (std::vector<std::string>{
                "[vq-desktop] Initial URL resolved: " + web_url() + "/en/invoices/42",
                "[vq-desktop] Initial URL resolved: " + sign_in_url()}));
}

}  // namespace
}  // namespace shell
