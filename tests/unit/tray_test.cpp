#include <gtest/gtest.h>

#include <filesystem>

#include "commands/tray.hpp"
#include "context/default_window_icon.hpp"
#include "platform/components/autostart.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::MouseButton;
using platform::MouseButtonState;
using platform::TrayIconEvent;
using Kind = platform::TrayIconEvent::Kind;

class Tray : public ::testing::Test {
 protected:
  Tray() {
    platform::AppContext context;
    context.config.identifier = testing::TEST_IDENTIFIER;
    context.config.product_name = "Quorvanta E-Invoice";
    context.default_window_icon = default_window_icon();
    platform::AppConfig config;
    config.components = testing::shell_components();
    fx = platform::fake::make_fake_app(dir.path(), std::move(context), std::move(config));
  }

  std::filesystem::path autostart_entry() const {
    return dir.path() / ".config" / "autostart" /
           (std::string(testing::TEST_IDENTIFIER) + ".desktop");
  }
  std::shared_ptr<platform::fake::FakeTray> tray() const {
    return fx.backend->trays().find("vq_tray");
  }
  bool mark() const {
    auto checked = fx.app->try_state<TrayAutostartItem>()->item.mark->checked();
    return checked && *checked;
  }
  std::shared_ptr<platform::fake::FakeWindow> main(bool visible) {
    EXPECT_TRUE(fx.app->build_window(testing::window_named("main", visible)));
    return fx.backend->window("main");
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx;
};

// (kind, id, label, checked) of each entry; separators are "-".
std::vector<std::string> layout(const platform::Menu& menu) {
  std::vector<std::string> rows;
  for (const auto& entry : menu.entries) {
    if (const auto* item = std::get_if<platform::MenuItem>(&entry))
      rows.push_back("item " + item->id + " " + item->label +
                     (item->enabled && item->accelerator.empty() ? "" : " !"));
    else if (const auto* check = std::get_if<platform::CheckMenuItem>(&entry))
      rows.push_back("check " + check->id + " " + check->label + " " +
                     (*check->mark->checked() ? "on" : "off") + (check->enabled ? "" : " !"));
    else if (std::holds_alternative<platform::MenuSeparator>(entry))
      rows.push_back("-");
    else
      rows.push_back("?");
  }
  return rows;
}

TEST_F(Tray, TheIconHasItsIdTooltipImageMenuAndHandlers) {
  ASSERT_TRUE(build_tray(*fx.app));
  ASSERT_EQ(fx.backend->trays().count(), 1u);
  const auto& options = tray()->options();
  EXPECT_EQ(options.id, "vq_tray");
  EXPECT_EQ(options.tooltip, "Quorvanta E-Invoice");
  ASSERT_TRUE(options.icon);
  EXPECT_EQ(options.icon->width, 32u);
  EXPECT_EQ(options.icon->height, 32u);
  EXPECT_TRUE(std::equal(options.icon->rgba.begin(), options.icon->rgba.end(),
                         DEFAULT_WINDOW_ICON.begin(), DEFAULT_WINDOW_ICON.end()));
  EXPECT_FALSE(options.menu_on_left_click);
  EXPECT_TRUE(options.on_menu_event && options.on_icon_event);
  ASSERT_TRUE(options.menu);
  EXPECT_EQ(layout(*options.menu),
            (std::vector<std::string>{
                "item vq_tray_show Show Quorvanta E-Invoice", "item vq_tray_hide Hide", "-",
                "check vq_tray_autostart Launch at Login off", "-", "item vq_tray_quit Quit"}));
}

TEST_F(Tray, TheCheckItemStartsAsStartAtLoginIsAndAnUnreadableStateCountsAsOff) {
  testing::write_file(autostart_entry(), "[Desktop Entry]\nType=Application\n");
  ASSERT_TRUE(build_tray(*fx.app));
  EXPECT_TRUE(mark());

  // An entry that is a link to itself cannot be read.
  testing::TempDir other;
  auto unreadable =
      platform::fake::make_fake_app(other.path(), fx.app->context(), fx.app->config());
  const auto looped =
      other.path() / ".config" / "autostart" / (std::string(testing::TEST_IDENTIFIER) + ".desktop");
  std::filesystem::create_directories(looped.parent_path());
  std::filesystem::create_symlink(looped, looped);
  ASSERT_FALSE(platform::Autostart::of(*unreadable.app)->is_enabled());
  ASSERT_TRUE(build_tray(*unreadable.app));
  EXPECT_FALSE(*unreadable.app->try_state<TrayAutostartItem>()->item.mark->checked());
}

TEST_F(Tray, WithoutADefaultIconTheStepFailsAfterRegisteringTheCheckItem) {
  EXPECT_EQ(tray_icon_image(std::nullopt).error().message,
            "asset not found: default window icon not bundled");

  platform::AppContext context = fx.app->context();
  context.default_window_icon.reset();
  testing::TempDir other;
  auto bare = platform::fake::make_fake_app(other.path(), context, fx.app->config());
  auto result = build_tray(*bare.app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "asset not found: default window icon not bundled");
  EXPECT_NE(bare.app->try_state<TrayAutostartItem>(), nullptr);
  EXPECT_EQ(bare.backend->trays().count(), 0u);
}

TEST_F(Tray, AnIconThatCannotBeBuiltEndsTheStepWithItsError) {
  fx.backend->trays().fail_with("no status area");
  auto result = build_tray(*fx.app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "no status area");
}

TEST_F(Tray, LaunchAtLoginFollowsTheClickAndTheMarkReturnsWhenTheChangeFails) {
  ASSERT_TRUE(build_tray(*fx.app));
  ASSERT_TRUE(tray()->choose("vq_tray_autostart"));
  EXPECT_TRUE(mark());
  EXPECT_TRUE(std::filesystem::exists(autostart_entry()));

  ASSERT_TRUE(tray()->choose("vq_tray_autostart"));
  EXPECT_FALSE(mark());
  EXPECT_FALSE(std::filesystem::exists(autostart_entry()));

  // The autostart folder is a file: the entry cannot be written.
  std::filesystem::remove_all(dir.path() / ".config" / "autostart");
  testing::write_file(dir.path() / ".config" / "autostart", "");
  ASSERT_TRUE(tray()->choose("vq_tray_autostart"));
  EXPECT_FALSE(mark());
}

TEST_F(Tray, AfterTheCommandTurnedStartAtLoginOffTheNextClickUnchecksAndDisables) {
  ASSERT_TRUE(build_tray(*fx.app));
  ASSERT_TRUE(tray()->choose("vq_tray_autostart"));
  ASSERT_TRUE(platform::Autostart::of(*fx.app)->disable());
  EXPECT_TRUE(mark());
  // Turned on outside the tray: the click asks for off, and gets it.
  ASSERT_TRUE(platform::Autostart::of(*fx.app)->enable());
  ASSERT_TRUE(tray()->choose("vq_tray_autostart"));
  EXPECT_FALSE(mark());
  EXPECT_FALSE(std::filesystem::exists(autostart_entry()));
}

TEST_F(Tray, MenuItemsActOnTheMainWindow) {
  ASSERT_TRUE(build_tray(*fx.app));
  const struct {
    const char* id;
    bool visible_before;
    std::vector<std::string> calls;
    bool visible_after;
  } cases[] = {
      {"vq_tray_show", false, {"show", "unminimize", "set_focus"}, true},
      {"vq_tray_hide", true, {"hide"}, false},
      {"vq_tray_hide", false, {"hide"}, false},
  };
  for (const auto& c : cases) {
    testing::TempDir other;
    auto app = platform::fake::make_fake_app(other.path(), fx.app->context(), fx.app->config());
    ASSERT_TRUE(app.app->build_window(testing::window_named("main", c.visible_before)));
    handle_tray_menu_event(app.app, c.id);
    EXPECT_EQ(app.backend->window("main")->calls(), c.calls) << c.id;
    EXPECT_EQ(app.backend->window("main")->visible(), c.visible_after) << c.id;
    EXPECT_EQ(app.backend->exit_code(), std::nullopt) << c.id;
  }
}

TEST_F(Tray, ShowTriesEveryStepAndQuitExitsWithZeroWhileHidden) {
  ASSERT_TRUE(build_tray(*fx.app));
  auto window = main(false);
  window->fail("show");
  ASSERT_TRUE(tray()->choose("vq_tray_show"));
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));

  ASSERT_TRUE(tray()->choose("vq_tray_quit"));
  EXPECT_EQ(fx.backend->exit_code(), 0);
}

TEST_F(Tray, WithoutAMainWindowOrForAnotherIdNothingHappens) {
  ASSERT_TRUE(build_tray(*fx.app));
  for (const char* id : {"vq_tray_show", "vq_tray_hide", "vq_tray_quit"}) tray()->choose(id);
  EXPECT_EQ(fx.backend->exit_code(), std::nullopt);

  auto window = main(true);
  handle_tray_menu_event(fx.app, "vq_reload");
  handle_tray_menu_event(fx.app, "");
  EXPECT_TRUE(window->calls().empty());
  EXPECT_EQ(fx.backend->exit_code(), std::nullopt);
}

TEST_F(Tray, OnlyTheReleaseOfALeftClickActsOnTheIcon) {
  ASSERT_TRUE(build_tray(*fx.app));
  auto window = main(true);
  const TrayIconEvent ignored[] = {
      {Kind::click, MouseButton::left, MouseButtonState::down, {}},
      {Kind::click, MouseButton::right, MouseButtonState::up, {}},
      {Kind::click, MouseButton::middle, MouseButtonState::up, {}},
      {Kind::double_click, MouseButton::left, MouseButtonState::up, {}},
      {Kind::enter, MouseButton::left, MouseButtonState::up, {}},
      {Kind::move, MouseButton::left, MouseButtonState::up, {}},
      {Kind::leave, MouseButton::left, MouseButtonState::up, {}},
  };
  for (const auto& event : ignored) tray()->send(event);
  EXPECT_TRUE(window->calls().empty());

  const TrayIconEvent left_up{Kind::click, MouseButton::left, MouseButtonState::up, {}};
  tray()->send(left_up);
  EXPECT_EQ(window->calls(), std::vector<std::string>{"hide"});
  tray()->send(left_up);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"hide", "show", "unminimize", "set_focus"}));
  EXPECT_TRUE(window->visible());
}

TEST_F(Tray, AClickOnAMinimizedWindowRestoresIt) {
  ASSERT_TRUE(build_tray(*fx.app));
  auto window = main(true);
  window->minimize();
  const TrayIconEvent left_up{Kind::click, MouseButton::left, MouseButtonState::up, {}};
  tray()->send(left_up);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
  tray()->send(left_up);
  EXPECT_EQ(window->calls().back(), "hide");
}

TEST_F(Tray, AVisibilityThatCannotBeReadCountsAsHidden) {
  ASSERT_TRUE(build_tray(*fx.app));
  auto window = main(true);
  window->fail("is_visible");
  window->fail("unminimize");
  tray()->send({Kind::click, MouseButton::left, MouseButtonState::up, {}});
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST_F(Tray, AClickWithoutAMainWindowDoesNothing) {
  ASSERT_TRUE(build_tray(*fx.app));
  ASSERT_TRUE(fx.app->build_window(testing::window_named("splash")));
  tray()->send({Kind::click, MouseButton::left, MouseButtonState::up, {}});
  EXPECT_TRUE(fx.backend->window("splash")->calls().empty());
}

}  // namespace
}  // namespace shell
