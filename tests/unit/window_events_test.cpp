#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/setup.hpp"
#include "test_support.hpp"
#include "windows/window_events.hpp"

namespace shell {
namespace {

using platform::FileDrag;
using platform::Json;
using Phase = platform::FileDrag::Phase;

TEST(PathToUtf8String, KeepsUtf8BytesAndRefusesTheRest) {
  const struct {
    std::string bytes;
    std::optional<std::string> text;
  } cases[] = {
      {"/home/user/Invoices/INV-1042.pdf", "/home/user/Invoices/INV-1042.pdf"},
      {"/home/user/r\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 2025.pdf",
       "/home/user/r\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 2025.pdf"},
      {"/tmp/\xF0\x9F\x93\x84.xml", "/tmp/\xF0\x9F\x93\x84.xml"},
      {"", ""},
      {"/tmp/latin1-\xE9t\xE9.pdf", {}},
      {"/tmp/\xFF.pdf", {}},
      {"/tmp/overlong-\xC0\xAF.pdf", {}},
      {"/tmp/surrogate-\xED\xA0\x80.pdf", {}},
      {"/tmp/cut-\xE2\x80", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(path_to_utf8_string(std::filesystem::path(c.bytes)), c.text) << c.bytes;
}

class WindowEvents : public ::testing::Test {
 protected:
  WindowEvents() {
    main = *fx.app->build_window(testing::window_named("main", true));
    fake = fx.backend->window("main");
    install_window_handlers(*fx.app, *main);
  }

  std::vector<Json> payloads(std::string_view event) const {
    std::vector<Json> out;
    for (const auto& e : fx.backend->page_events_named(event)) out.push_back(e.payload);
    return out;
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  std::optional<platform::Window> main;
  std::shared_ptr<platform::fake::FakeWindow> fake;
};

TEST_F(WindowEvents, OnlyADropWithUtf8PathsReachesThePages) {
  const std::string bad = "/tmp/\xFF\xFE.pdf";
  const struct {
    const char* name;
    Phase phase;
    std::vector<std::string> paths;
    std::optional<Json> payload;
  } cases[] = {
      {"three files, one not UTF-8",
       Phase::drop,
       {"/tmp/a.pdf", bad, "/tmp/c d.xml"},
       Json{"/tmp/a.pdf", "/tmp/c d.xml"}},
      {"in drop order", Phase::drop, {"/z", "/a", "/m"}, Json{"/z", "/a", "/m"}},
      {"one file", Phase::drop, {"/tmp/only.pdf"}, Json{"/tmp/only.pdf"}},
      {"all invalid", Phase::drop, {bad, "/tmp/\xC0\xAF"}, std::nullopt},
      {"no paths", Phase::drop, {}, std::nullopt},
      {"entering", Phase::enter, {"/tmp/a.pdf"}, std::nullopt},
      {"moving over", Phase::over, {"/tmp/a.pdf"}, std::nullopt},
      {"leaving", Phase::leave, {"/tmp/a.pdf"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = payloads("vq://file-drop").size();
    fake->drag_files(c.phase, std::vector<std::filesystem::path>(c.paths.begin(), c.paths.end()));
    const auto after = payloads("vq://file-drop");
    ASSERT_EQ(after.size(), before + (c.payload ? 1 : 0));
    if (c.payload) {
      EXPECT_EQ(after.back(), *c.payload);
    }
  }
}

TEST_F(WindowEvents, ADragOverAndAwayEmitsNothing) {
  for (auto phase : {Phase::enter, Phase::over, Phase::over, Phase::leave})
    fake->drag_files(phase, {"/tmp/a.pdf", "/tmp/b.pdf"});
  EXPECT_TRUE(payloads("vq://file-drop").empty());
  EXPECT_TRUE(fx.backend->page_events().empty());
}

TEST_F(WindowEvents, EachThemeFlipReachesThePagesAndNativeListeners) {
  std::vector<Json> heard;
  ASSERT_TRUE(fx.app->listen("vq://theme-change",
                             [&](const platform::Event& e) { heard.push_back(e.payload); }));
  fake->change_theme(platform::Theme::dark);
  fake->change_theme(platform::Theme::light);
  fake->change_theme(platform::Theme::dark);
  const std::vector<Json> expected{"dark", "light", "dark"};
  EXPECT_EQ(payloads("vq://theme-change"), expected);
  EXPECT_EQ(heard, expected);
}

TEST_F(WindowEvents, ClosingTheMainWindowOnlyHidesIt) {
  // The close button, then the Close Window menu item.
  EXPECT_FALSE(fake->request_close());
  EXPECT_FALSE(fake->destroyed());
  EXPECT_FALSE(fake->visible());
  ASSERT_TRUE(main->show());
  ASSERT_TRUE(main->close());
  EXPECT_FALSE(fake->destroyed());
  EXPECT_FALSE(fake->visible());
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{"hide", "show", "close", "hide"}));
  // The same window is still the app's, and nothing went to the pages.
  ASSERT_TRUE(fx.app->get_window("main"));
  EXPECT_TRUE(fx.backend->page_events().empty());
  EXPECT_FALSE(fx.backend->exit_code());
}

TEST_F(WindowEvents, ACloseIsPreventedEvenWhenHidingFails) {
  fake->fail("hide");
  EXPECT_FALSE(fake->request_close());
  EXPECT_FALSE(fake->destroyed());
  EXPECT_TRUE(fx.app->get_window("main"));
}

TEST_F(WindowEvents, EachHandlerLetsTheOtherKindsPass) {
  fake->change_theme(platform::Theme::dark);
  fake->drag_files(Phase::drop, {"/tmp/a.pdf"});
  // Neither hid the window; the close request emitted nothing.
  EXPECT_TRUE(fake->visible());
  EXPECT_TRUE(fake->calls().empty());
  const auto events_before = fx.backend->page_events().size();
  fake->request_close();
  EXPECT_EQ(fx.backend->page_events().size(), events_before);
  EXPECT_EQ(payloads("vq://theme-change"), std::vector<Json>{"dark"});
  EXPECT_EQ(payloads("vq://file-drop"), std::vector<Json>{Json{"/tmp/a.pdf"}});
}

TEST_F(WindowEvents, OtherWindowsCloseAsUsual) {
  auto splash = *fx.app->build_window(testing::window_named("splash", true));
  ASSERT_TRUE(splash.close());
  EXPECT_TRUE(fx.backend->window("splash")->destroyed());
  EXPECT_FALSE(fx.app->get_window("splash"));
}

TEST(WindowEventsSetup, TheSetupHookRegistersTheHandlersOnMain) {
  testing::TempDir dir;
  auto fx = testing::make_shell_app(dir.path());
  // The log slot is filled once per process: the hook runs in a child.
  EXPECT_EXIT(
      {
        bool ok = static_cast<bool>(setup_app(*fx.app));
        auto main = fx.backend->window("main");
        ok = ok && main && fx.backend->page_events_named("vq://theme-change").size() == 1;
        main->change_theme(platform::Theme::dark);
        main->drag_files(Phase::drop, {"/tmp/a.pdf"});
        auto themes = fx.backend->page_events_named("vq://theme-change");
        ok = ok && themes.size() == 2 && themes.back().payload == "dark" &&
             fx.backend->page_events_named("vq://file-drop").size() == 1;
        ok = ok && main->show() && !main->request_close() && !main->visible() && !main->destroyed();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace shell
