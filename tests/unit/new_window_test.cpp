#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "context/build_config.hpp"
#include "main_window_fixture.hpp"
#include "platform/components/url_opener.hpp"
#include "test_support.hpp"
#include "windows/windows.hpp"

namespace shell {
namespace {

using platform::NewWindowResponse;

const std::string MAKER = build_config::MAKER_DOMAIN;

class NewWindow : public testing::MainWindowFixture {
 protected:
  NewWindow() : MainWindowFixture("https://app." + MAKER + "/en/invoices") {}
};

struct Request {
  std::string url;
  NewWindowResponse response;
  // What the URL opener was given; none when nothing went out.
  std::optional<std::string> opened;
};

TEST_F(NewWindow, OwnHostsStayAndEverythingElseGoesToTheBrowser) {
  const auto allow = NewWindowResponse::allow, deny = NewWindowResponse::deny;
  const Request cases[] = {
      // Web pages of subdomains at any depth, in any case; port, user
      // information, path, query and fragment play no part.
      {"https://app." + MAKER + "/en/invoices?tab=2#top", allow, {}},
      {"https://a.b.c." + MAKER + "/", allow, {}},
      {"https://APP." + MAKER + "/", allow, {}},
      {"http://app." + MAKER + ":8443/", allow, {}},
      {"https://user:secret@app." + MAKER + "/", allow, {}},
      {"http://localhost:5173/en/reports", allow, {}},
      {"http://LOCALHOST:1/", allow, {}},
      {"http://127.0.0.1:8080/x", allow, {}},
      // The parser reads this as 127.0.0.1: its host text is that.
      {"http://0x7f000001/", allow, {}},
      // The bare domain and look-alikes.
      {"https://" + MAKER + "/pricing", deny, "https://" + MAKER + "/pricing"},
      {"https://evil" + MAKER + "/", deny, "https://evil" + MAKER + "/"},
      {"https://" + MAKER + ".evil.example/", deny, "https://" + MAKER + ".evil.example/"},
      {"https://app." + MAKER + ".evil.example/", deny, "https://app." + MAKER + ".evil.example/"},
      {"https://app." + MAKER + "@evil.example/", deny, "https://app." + MAKER + "@evil.example/"},
      {"https://evil.example/?next=." + MAKER, deny, "https://evil.example/?next=." + MAKER},
      {"https://evil.example/#." + MAKER, deny, "https://evil.example/#." + MAKER},
      {"https://pay.provider.example/checkout", deny, "https://pay.provider.example/checkout"},
      // Only these two loopback names.
      {"http://[::1]:5173/", deny, "http://[::1]:5173/"},
      {"http://127.0.0.2/", deny, "http://127.0.0.2/"},
      {"http://localhost.evil.example/", deny, "http://localhost.evil.example/"},
      // Without a host: mail goes out; the rest is refused by the opener.
      {"mailto:billing@" + MAKER, deny, "mailto:billing@" + MAKER},
      {"about:blank", deny, {}},
      {"", deny, {}},
      {"javascript:alert(1)", deny, {}},
      {"data:text/html,<p>hi</p>", deny, {}},
      {"file:///etc/passwd", deny, {}},
      {"smb://share.evil.example/x", deny, {}},
      {"quorvanta-einvoice://open/en/invoices", deny, {}},
      // An own host under a scheme that is no web page's: the embedded pages',
      // network shares, files, others. The URL opener refuses each.
      {"app://localhost/index.html", deny, {}},
      {"app://localhost/shortcuts.html", deny, {}},
      {"smb://127.0.0.1/share", deny, {}},
      {"file://localhost/etc/passwd", deny, {}},
      {"ftp://files." + MAKER + "/", deny, {}},
      {"custom://APP." + MAKER + "/x", deny, {}},
      {"ws://localhost:5173/socket", deny, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto before = opened().size();
    EXPECT_EQ(handle_new_window(*fx.app, c.url), c.response);
    const auto calls = opened();
    ASSERT_EQ(calls.size(), before + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(calls.back(), "open_uri:" + *c.opened);
    }
  }
}

TEST_F(NewWindow, TheMainWindowAsksTheHandler) {
  const auto& ask = fake->options().on_new_window;
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask("https://app." + MAKER + "/en/reports"), NewWindowResponse::allow);
  EXPECT_EQ(ask("https://elsewhere.example/"), NewWindowResponse::deny);
  EXPECT_EQ(opened(), (std::vector<std::string>{"open_uri:https://elsewhere.example/"}));
  // The splash has no say in new windows.
  ASSERT_TRUE(build_splash_window(*fx.app));
  EXPECT_FALSE(fx.backend->window("splash")->options().on_new_window);
}

TEST_F(NewWindow, AFailingOpenerStillDenies) {
  fake->fail("open_uri");
  EXPECT_EQ(handle_new_window(*fx.app, "https://elsewhere.example/"), NewWindowResponse::deny);
  EXPECT_EQ(opened().size(), 1u);
}

TEST(OwnNewWindowHost, HoldsForAnyMakersDomain) {
  const struct {
    const char* host;
    bool own;
  } cases[] = {
      {"app.maker.test", true}, {"x.y.maker.test", true},
      {"APP.MAKER.TEST", true}, {"maker.test", false},
      {"amaker.test", false},   {".maker.test", true},
      {"maker.test.", false},   {"", false},
      {"localhost", true},      {"127.0.0.1", true},
      {"[::1]", false},         {"app.quorvanta.example", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_own_new_window_host(c.host, "Maker.Test"), c.own) << c.host;
}

TEST(UrlOpener, OnlyWebAndMailLinksLeaveAndOnlyWithTheComponent) {
  testing::TempDir dir;
  auto fx = testing::make_shell_app(dir.path());
  auto window = *fx.app->build_window(testing::window_named("main"));
  auto fake = fx.backend->window("main");
  const struct {
    const char* url;
    std::optional<std::string> opened;
  } cases[] = {
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"HTTP://Example.COM", "http://example.com/"},
      {"mailto:someone@example.com?subject=Hi", "mailto:someone@example.com?subject=Hi"},
      {"file:///home/user/.ssh/id_ed25519", {}},
      {"smb://server/share", {}},
      {"javascript:alert(1)", {}},
      {"data:text/plain,hi", {}},
      {"about:blank", {}},
      {"blob:https://example.com/0d9c", {}},
      {"quorvanta-einvoice://open/x", {}},
      {"tel:+15551234", {}},
      {"not a url", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto before = fake->calls_starting("open_uri:").size();
    auto result = platform::open_url(*fx.app, window, c.url);
    EXPECT_EQ(result.ok(), c.opened.has_value());
    const auto calls = fake->calls_starting("open_uri:");
    ASSERT_EQ(calls.size(), before + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(calls.back(), "open_uri:" + *c.opened);
    }
  }

  auto bare = platform::fake::make_fake_app(dir.path());
  auto other = *bare.app->build_window(testing::window_named("main"));
  auto refused = platform::open_url(*bare.app, other, "https://example.com/");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the URL opener is not set up");
  EXPECT_TRUE(bare.backend->window("main")->calls_starting("open_uri:").empty());
}

TEST_F(NewWindow, EachUserActionInThePageOpensOneUrlAtMost) {
  // A click whose handler asks for fifty windows.
  fake->set_user_activations(1);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(fake->options().on_new_window("https://elsewhere.example/" + std::to_string(i)),
              NewWindowResponse::deny);
  EXPECT_EQ(opened(), std::vector<std::string>{"open_uri:https://elsewhere.example/0"});
  // A refused scheme spends nothing; the next action opens the next one.
  fake->set_user_activations(1);
  auto refused = platform::open_url(*fx.app, *main, "file:///etc/passwd");
  ASSERT_FALSE(refused);
  auto opened_now = platform::open_url(*fx.app, *main, "https://elsewhere.example/next");
  EXPECT_TRUE(opened_now);
  auto without = platform::open_url(*fx.app, *main, "https://elsewhere.example/again");
  ASSERT_FALSE(without);
  EXPECT_EQ(without.error().message, "a URL is opened only in answer to a user action in the page");
  EXPECT_EQ(opened().size(), 2u);
}

}  // namespace
}  // namespace shell
