/*
 * Tests the menu bar, its separately built submenus, item validation, and how handle_menu_event
 * maps each id to calls on the main window. Menus are turned into text lines by describe and
 * describe_all, and the fake backend's recorded calls are compared against those lines. Many cases
 * use a fresh app per row so that recorded calls do not pile up. ContextMenuFixture sends the
 * popup request through dispatch_command and runs the fake runtime until idle before reading the
 * page's settled result, because the request settles only when that runtime runs.
 */
#include <gtest/gtest.h>

#include <optional>

#include "commands/app_menu.hpp"
#include "commands/context_menu.hpp"
#include "commands/dispatch.hpp"
#include "commands/menu_events.hpp"
#include "context/build_config.hpp"
#include "lib/setup.hpp"
#include "test_support.hpp"
#include "windows/one_line_scripts.hpp"
#include "windows/web_app.hpp"
#include "zoom/zoom_level.hpp"

namespace shell {
namespace {

using platform::Json;

// One entry as a line of text: what the menu shows and sends.
std::string describe(const platform::MenuEntry& entry) {
  using Kind = platform::PredefinedKind;
  // Plain items print as id, quoted label, the accelerator or "none", and a " disabled" suffix
  // only when the item is off.
  if (const auto* item = std::get_if<platform::MenuItem>(&entry))
    return "item " + item->id + " \"" + item->label + "\" " +
           (item->accelerator.empty() ? "none" : item->accelerator) +
           (item->enabled ? "" : " disabled");
  if (std::holds_alternative<platform::MenuSeparator>(entry)) return "separator";
  if (const auto* ready = std::get_if<platform::PredefinedItem>(&entry)) {
    // names.at throws for a kind missing from this table, which fails the test instead of printing
    // a wrong name.
    static const std::map<Kind, std::string> names = {{Kind::about, "about"},
                                                      {Kind::services, "services"},
                                                      {Kind::hide, "hide"},
                                                      {Kind::hide_others, "hide_others"},
                                                      {Kind::show_all, "show_all"},
                                                      {Kind::quit, "quit"},
                                                      {Kind::close_window, "close"},
                                                      {Kind::undo, "undo"},
                                                      {Kind::redo, "redo"},
                                                      {Kind::cut, "cut"},
                                                      {Kind::copy, "copy"},
                                                      {Kind::paste, "paste"},
                                                      {Kind::select_all, "select_all"},
                                                      {Kind::fullscreen, "fullscreen"},
                                                      {Kind::minimize, "minimize"},
                                                      {Kind::maximize, "maximize"}};
    // A ready entry shows its label only when it overrides the default, as "About Quorvanta
    // E-Invoice" does.
    return "ready " + names.at(ready->kind) + (ready->label ? " \"" + *ready->label + "\"" : "");
  }
  if (std::holds_alternative<platform::CheckMenuItem>(entry)) return "check";
  // Any alternative still left is taken to be a Submenu; std::get throws bad_variant_access if it
  // is not.
  return "submenu " + std::get<platform::Submenu>(entry).title;
}

// Only one level is expanded: a submenu inside a submenu shows up as its title line, with no
// entries under it.
std::vector<std::string> describe_all(const std::vector<platform::MenuEntry>& entries) {
  std::vector<std::string> lines;
  for (const auto& entry : entries) {
    lines.push_back(describe(entry));
    if (const auto* submenu = std::get_if<platform::Submenu>(&entry))
      for (const auto& inner : submenu->entries) lines.push_back("  " + describe(inner));
  }
  return lines;
}

struct MenuFixture : ::testing::Test {
  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());

  // EXPECT_TRUE lets the test go on if the build fails; window() may then hand back an empty
  // pointer.
  std::shared_ptr<platform::fake::FakeWindow> open(const std::string& label) {
    EXPECT_TRUE(fx.app->build_window(testing::window_named(label)));
    return fx.backend->window(label);
  }
  // The optional is dereferenced by the tests, which rely on the shell app always having a zoom
  // file path.
  std::optional<std::filesystem::path> zoom_file() const { return zoom_file_path(*fx.app); }
  std::filesystem::path log_file() const {
    return dir.path() / testing::TEST_IDENTIFIER / "vq-desktop.log";
  }
};

TEST_F(MenuFixture, TheMenuBarHoldsEveryEntryInOrder) {
  ASSERT_TRUE(build_app_menu(*fx.app));
  auto menus = fx.backend->app_menus();
  ASSERT_EQ(menus.size(), 1u);
  // The list fixes the order, labels, accelerators and separators of all seven submenus. The Clear
  // Cache item alone has no shortcut.
  EXPECT_EQ(describe_all(menus[0].entries),
            (std::vector<std::string>{
                "submenu Quorvanta E-Invoice",
                "  ready about \"About Quorvanta E-Invoice\"",
                "  separator",
                "  ready services",
                "  separator",
                "  ready hide",
                "  ready hide_others",
                "  ready show_all",
                "  separator",
                "  ready quit",
                "submenu File",
                "  item vq_print \"Print\u2026\" CmdOrCtrl+P",
                "  separator",
                "  ready close",
                "submenu Edit",
                "  ready undo",
                "  ready redo",
                "  separator",
                "  ready cut",
                "  ready copy",
                "  ready paste",
                "  ready select_all",
                "submenu View",
                "  item vq_reload \"Reload\" CmdOrCtrl+R",
                "  item vq_force_reload \"Force Reload\" CmdOrCtrl+Shift+R",
                "  separator",
                "  item vq_zoom_in \"Zoom In\" CmdOrCtrl+=",
                "  item vq_zoom_out \"Zoom Out\" CmdOrCtrl+-",
                "  item vq_zoom_reset \"Actual Size\" CmdOrCtrl+0",
                "  separator",
                "  ready fullscreen",
                "submenu Navigation",
                "  item vq_back \"Back\" CmdOrCtrl+[",
                "  item vq_forward \"Forward\" CmdOrCtrl+]",
                "  separator",
                "  item vq_home \"Home\" Alt+Home",
                "submenu Window",
                "  ready minimize",
                "  ready maximize",
                "  separator",
                "  ready close",
                "submenu Help",
                "  item vq_shortcuts \"Keyboard Shortcuts\" CmdOrCtrl+/",
                "  item vq_clear_cache \"Clear Cache & Reload\" none",
                "  separator",
                "  item vq_devtools \"Toggle Developer Tools\" CmdOrCtrl+Alt+I",
            }));
  // The ellipsis is one character, not three full stops.
  auto file = std::get<platform::Submenu>(menus[0].entries[1]);
  EXPECT_EQ(std::get<platform::MenuItem>(file.entries[0]).label, "Print\xE2\x80\xA6");
}

TEST_F(MenuFixture, SubmenusBuiltOnTheirOwnMatchTheBar) {
  auto bar = build_app_menu_entries();
  ASSERT_TRUE(bar);
  // Each index is the submenu's place in the bar: 4 is Navigation, 5 is Window and 6 is Help.
  const std::pair<platform::Result<platform::Submenu>, std::size_t> parts[] = {
      {build_navigation_menu(), 4}, {build_window_menu(), 5}, {build_help_menu(), 6}};
  for (const auto& [submenu, index] : parts) {
    ASSERT_TRUE(submenu);
    EXPECT_EQ(describe_all({*submenu}), describe_all({bar->entries[index]}));
  }
}

TEST_F(MenuFixture, AnItemWithoutAcceleratorOrWithABadOne) {
  auto plain = menu_item("vq_clear_cache", "Clear Cache & Reload", "");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->accelerator.empty());
  EXPECT_TRUE(plain->enabled);
  // "CmdOrCtrl+Shift" has modifiers and no key, so building the item fails with the message below
  // instead of storing it.
  auto bad = menu_item("vq_reload", "Reload", "CmdOrCtrl+Shift");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message,
            "invalid accelerator `CmdOrCtrl+Shift`: it names no key after the modifiers");
}

TEST_F(MenuFixture, AMenuThatCannotBeSetEndsTheSetupBeforeAnyWindow) {
  fx.backend->fail_app_menu(true);
  auto result = setup_app(*fx.app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "set_app_menu failed");
  // Setup stops at the menu error, before any window is built and before anything is written to
  // the log.
  EXPECT_TRUE(fx.backend->windows().empty());
  EXPECT_FALSE(std::filesystem::exists(log_file()));
}

TEST_F(MenuFixture, EveryIdActsOnTheMainWindow) {
  // Each row lists the exact calls the main window must receive. An empty list means the id does
  // nothing to it.
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"vq_ctx_back", {"eval:window.history.back()"}},
      {"vq_ctx_forward", {"eval:window.history.forward()"}},
      {"vq_ctx_reload", {"eval:window.location.reload()"}},
      {"vq_ctx_copy", {"eval:document.execCommand('copy')"}},
      {"vq_ctx_paste", {"eval:document.execCommand('paste')"}},
      {"vq_print", {"print"}},
      {"vq_reload", {"eval:window.location.reload()"}},
      {"vq_force_reload", {"eval:window.location.reload()"}},
      {"vq_zoom_in", {"set_zoom:1.1"}},
      {"vq_zoom_out", {"set_zoom:0.9"}},
      {"vq_zoom_reset", {"set_zoom:1"}},
      {"vq_back", {"eval:window.history.back()"}},
      {"vq_forward", {"eval:window.history.forward()"}},
      {"vq_home",
       {"eval:window.location.assign('" + std::string(build_config::QUORVANTA_WEB_URL) + "/')"}},
      {"vq_shortcuts", {}},
      {"vq_clear_cache", {"eval:" + std::string(CLEAR_CACHE_GUARD_SCRIPT)}},
      {"vq_devtools", {"toggle_devtools"}},
      // Not this handler's: the tray's ids and near misses.
      {"vq_tray_show", {}},
      {"vq_tray_quit", {}},
      {"VQ_RELOAD", {}},
      {"vq_reload ", {}},
      {"", {}},
  };
  // Each row gets its own app, so the calls from earlier ids do not add to this row's record.
  for (const auto& [id, expected] : rows) {
    testing::TempDir own;
    auto app = testing::make_shell_app(own.path());
    ASSERT_TRUE(app.app->build_window(testing::window_named("main")));
    // The shortcuts window already exists, so vq_shortcuts has to show it and focus it; the window
    // count staying at 2 proves no new one was built.
    ASSERT_TRUE(app.app->build_window(testing::window_named("shortcuts")));
    auto shortcuts = app.backend->window("shortcuts");
    handle_menu_event(app.app, id);
    EXPECT_EQ(app.backend->window("main")->calls(), expected) << id;
    const std::vector<std::string> brought_forward =
        std::string(id) == "vq_shortcuts" ? std::vector<std::string>{"show", "set_focus"}
                                          : std::vector<std::string>{};
    EXPECT_EQ(shortcuts->calls(), brought_forward) << id;
    EXPECT_EQ(app.backend->windows().size(), 2u) << id;
  }
}

TEST_F(MenuFixture, ReloadAndHomeOfAPageThatCannotRunScriptsGoNative) {
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"vq_reload", {"navigate:reload"}},
      {"vq_ctx_reload", {"navigate:reload"}},
      {"vq_force_reload", {"navigate:reload_bypassing_cache"}},
      // The web application's root, whatever origin the page shown has.
      {"vq_home", {"navigate:load:" + web_app_origin() + "/"}},
  };
  for (const auto& [id, expected] : rows) {
    testing::TempDir own;
    auto app = testing::make_shell_app(own.path());
    ASSERT_TRUE(app.app->build_window(testing::window_named("main")));
    auto main = app.backend->window("main");
    // The page's origin carries a port and a path. The expected home target ignores both and uses
    // web_app_origin().
    main->set_url("https://app.quorvanta.example:8443/en/invoices?page=2#top");
    // The page does not answer scripts, so the script-based reloads and home are replaced by
    // native navigation; a force reload bypasses the cache.
    main->set_page_answers(false);
    handle_menu_event(app.app, id);
    EXPECT_EQ(main->calls(), expected) << id;
  }
}

TEST_F(MenuFixture, HomeOfAPageWithoutAnOriginGoesToTheWebApplication) {
  auto main = open("main");
  // about:blank has no origin to fall back on, so home loads the configured web URL's root.
  main->set_url("about:blank");
  main->set_page_answers(false);
  handle_menu_event(fx.app, "vq_home");
  EXPECT_EQ(main->calls(),
            std::vector<std::string>{
                "navigate:load:" + std::string(build_config::QUORVANTA_WEB_URL) + "/"});
}

TEST_F(MenuFixture, WithoutAMainWindowNoIdDoesAnything) {
  // Without a main window, none of these ids builds a window, zooms or throws.
  for (const char* id : {"vq_zoom_in", "vq_shortcuts", "vq_reload", "vq_clear_cache"})
    handle_menu_event(fx.app, id);
  auto splash = open("splash");
  handle_menu_event(fx.app, "vq_reload");
  // A window other than main is never used as a fallback target.
  EXPECT_TRUE(splash->calls().empty());
  EXPECT_EQ(fx.backend->windows().size(), 1u) << "no shortcut window built";
  EXPECT_FALSE(std::filesystem::exists(*zoom_file()));
}

TEST_F(MenuFixture, ZoomInThreeTimesCarriesTheArithmetic) {
  auto main = open("main");
  for (int i = 0; i < 3; ++i) handle_menu_event(fx.app, "vq_zoom_in");
  // Each zoom in adds 0.1 in floating point: 1.1, then 1.2000000000000002, then
  // 1.3000000000000003, stored and written without rounding.
  EXPECT_EQ(main->calls_starting("set_zoom:").back(), "set_zoom:1.3000000000000003");
  EXPECT_EQ(current_zoom(*fx.app), 1.3000000000000003);
  EXPECT_EQ(testing::read_file(*zoom_file()), "1.3000000000000003");

  store_zoom(*fx.app->try_state<ZoomState>(), 0.5);
  // From 0.5, zoom out stays at 0.5, so the step does not go below that level.
  handle_menu_event(fx.app, "vq_zoom_out");
  EXPECT_EQ(main->calls_starting("set_zoom:").back(), "set_zoom:0.5");
  EXPECT_EQ(testing::read_file(*zoom_file()), "0.5");
  handle_menu_event(fx.app, "vq_zoom_reset");
  // The reset writes "1", with no decimal part.
  EXPECT_EQ(testing::read_file(*zoom_file()), "1");
}

TEST_F(MenuFixture, KeyboardShortcutsOpensTheWindowOnceThenBringsItForward) {
  open("main");
  handle_menu_event(fx.app, "vq_shortcuts");
  auto shortcuts = fx.backend->window("shortcuts");
  ASSERT_TRUE(shortcuts);
  EXPECT_EQ(shortcuts->options().title, "Keyboard Shortcuts");
  // The second request only brings the existing window forward: the show and set_focus calls come
  // from this call alone.
  handle_menu_event(fx.app, "vq_shortcuts");
  EXPECT_EQ(fx.backend->windows().size(), 2u);
  EXPECT_EQ(shortcuts->calls(), (std::vector<std::string>{"show", "set_focus"}));
}

TEST_F(MenuFixture, FailuresAreIgnoredWithoutALogLine) {
  // Every window operation and the shortcuts window build are made to fail, and each id is then
  // sent once.
  testing::with_app_log(fx.app, [&] {
    auto main = open("main");
    for (const char* operation : {"eval", "print", "set_zoom", "toggle_devtools"})
      main->fail(operation);
    fx.backend->fail_window("shortcuts");
    for (const char* id : {"vq_reload", "vq_print", "vq_zoom_in", "vq_zoom_out", "vq_zoom_reset",
                           "vq_shortcuts", "vq_clear_cache", "vq_devtools", "vq_ctx_copy"})
      handle_menu_event(fx.app, id);
    // The zoom stays at 1.0 and no file appears, so a failed set_zoom leaves the stored level
    // untouched.
    EXPECT_EQ(current_zoom(*fx.app), 1.0);
    EXPECT_FALSE(std::filesystem::exists(*zoom_file()));
    EXPECT_FALSE(std::filesystem::exists(log_file()));
  });
}

TEST_F(MenuFixture, AnEventAfterMainIsGoneDoesNothing) {
  auto main = open("main");
  ASSERT_TRUE(main->destroy());
  handle_menu_event(fx.app, "vq_reload");
  // The destroyed window records nothing after its own destroy call.
  EXPECT_EQ(main->calls(), std::vector<std::string>{"destroy"});
}

using testing::Settled;

struct ContextMenuFixture : MenuFixture {
  // Returns the page's settlement slot, which stays empty until the fake runtime runs.
  std::shared_ptr<std::optional<Settled>> dispatch() {
    auto [request, settled] =
        testing::page_call("vq_show_context_menu", Json::object(), "main", "https://app.example/");
    EXPECT_TRUE(dispatch_command(fx.app, std::move(request)));
    return settled;
  }
  std::optional<Settled> call() {
    auto settled = dispatch();
    // Dispatch alone does not settle the call; running until idle lets the popup work finish
    // before the slot is read.
    fx.backend->fake_runtime().run_until_idle();
    return *settled;
  }
};

TEST_F(ContextMenuFixture, PopsUpFiveItemsAndASeparatorOverMain) {
  auto main = open("main");
  open("shortcuts");
  auto settled = call();
  // The call resolves with null, and the popup goes to main only, even though another window is
  // open.
  ASSERT_TRUE(settled && settled->resolved);
  EXPECT_EQ(settled->value, Json(nullptr));
  auto popups = main->popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(describe_all(popups[0].entries),
            (std::vector<std::string>{
                "item vq_ctx_back \"Back\" none", "item vq_ctx_forward \"Forward\" none",
                "item vq_ctx_reload \"Reload\" none", "separator", "item vq_ctx_copy \"Copy\" none",
                "item vq_ctx_paste \"Paste\" none"}));
  EXPECT_TRUE(fx.backend->window("shortcuts")->popups().empty());
}

// Errors reject the page's promise with their message, first for a missing main window and then
// for a failed popup.
TEST_F(ContextMenuFixture, ErrorsReachThePage) {
  auto settled = call();
  ASSERT_TRUE(settled && !settled->resolved);
  EXPECT_EQ(settled->value, Json("webview not found"));

  auto main = open("main");
  main->fail("popup_menu");
  settled = call();
  ASSERT_TRUE(settled && !settled->resolved);
  EXPECT_EQ(settled->value, Json("popup_menu failed"));
}

TEST_F(ContextMenuFixture, TwoQuickCallsEachSettleWithAMenuOfTheirOwn) {
  auto main = open("main");
  auto first = dispatch();
  auto second = dispatch();
  // Both calls are queued before the runtime runs, and each still settles on its own and opens its
  // own popup.
  fx.backend->fake_runtime().run_until_idle();
  ASSERT_TRUE(*first && (*first)->resolved);
  ASSERT_TRUE(*second && (*second)->resolved);
  EXPECT_EQ(main->popups().size(), 2u);
}

TEST_F(ContextMenuFixture, AChoiceFromThePopupReachesTheHandler) {
  platform::AppConfig config;
  // With the handler set in AppConfig, a menu event from the app reaches handle_menu_event, as a
  // popup choice would.
  config.menu_handler = handle_menu_event;
  testing::TempDir own;
  auto app = platform::fake::make_fake_app(own.path(), {}, std::move(config));
  ASSERT_TRUE(app.app->build_window(testing::window_named("main")));
  app.app->menu_event("vq_ctx_reload");
  EXPECT_EQ(app.backend->window("main")->calls(),
            std::vector<std::string>{"eval:window.location.reload()"});
}

}  // namespace
}  // namespace shell
