/*
 * Tests how shortcuts are named as text and how the shell registers one global shortcut whose
 * press brings the "main" window forward. Each fixture test registers first, then builds windows,
 * then sends press or release events through the fake backend's shortcuts. A failed registration
 * prints one line to stderr but never stops start-up. Tests that check that line run inside
 * EXPECT_EXIT and leave with std::_Exit, so the whole stderr of the child can be matched exactly.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "commands/global_shortcut.hpp"
#include "lib/setup.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::ShortcutState;

// A key code such as "KeyB" or "Digit7" is named by its last character, and an F key keeps its
// name, after the modifiers joined by "+".
TEST(ShortcutText, NamesKeysAsAKeyboardDoes) {
  const struct {
    platform::Shortcut shortcut;
    std::string text;
  } cases[] = {
      {{{.shift = true, .super = true}, "KeyB"}, "Shift+Super+B"},
      {{{.control = true, .alt = true}, "Digit7"}, "Ctrl+Alt+7"},
      {{{}, "F12"}, "F12"},
      {{{.super = true}, "F24"}, "Super+F24"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::shortcut_text(c.shortcut), c.text);
  // key_name gives "" for any code outside the accepted forms: a lowercase letter, two letters, a
  // bare "Digit", F0, F25, a leading zero and "Space" are all rejected.
  for (const char* unknown : {"", "B", "Keyb", "KeyAB", "Digit", "F0", "F25", "F01", "Space"})
    EXPECT_EQ(platform::key_name(unknown), "") << unknown;
}

class GlobalShortcut : public ::testing::Test {
 protected:
  // Every call the fake made on window "main", in order, so a test can check both the steps and
  // their count.
  std::vector<std::string> main_calls() const { return fx.backend->window("main")->calls(); }
  // Sends the shell's own shortcut with the given state; the start-up test expects false while
  // registration is still waiting for its answer.
  bool send(ShortcutState state) { return fx.backend->shortcuts().send(focus_shortcut(), state); }

  testing::TempDir dir;
  // Declared after dir, so the temporary directory exists before the app is built on it.
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
};

TEST_F(GlobalShortcut, ShiftSuperBIsRegisteredWithItsHandler) {
  register_global_shortcut(*fx.app);
  const platform::Shortcut expected{{.shift = true, .super = true}, "KeyB"};
  // Registration alone records exactly this one shortcut, before any window exists.
  EXPECT_EQ(fx.backend->shortcuts().registered(), std::vector{expected});
}

TEST_F(GlobalShortcut, APressBringsAHiddenMainWindowForwardAndTheReleaseDoesNothing) {
  register_global_shortcut(*fx.app);
  ASSERT_TRUE(fx.app->build_window(testing::window_named("main", false)));
  ASSERT_TRUE(send(ShortcutState::pressed));
  // The window is built hidden, and one press runs these three steps in this order.
  EXPECT_EQ(main_calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
  EXPECT_TRUE(fx.backend->window("main")->visible());
  ASSERT_TRUE(send(ShortcutState::released));
  // The release adds no call to the three made by the press.
  EXPECT_EQ(main_calls().size(), 3u);
}

TEST_F(GlobalShortcut, EachStepIsTriedWhenOneBeforeItFails) {
  register_global_shortcut(*fx.app);
  ASSERT_TRUE(fx.app->build_window(testing::window_named("main", false)));
  // Show and unminimize fail, yet set_focus is still called, so no step stops the ones after it.
  fx.backend->window("main")->fail("show");
  fx.backend->window("main")->fail("unminimize");
  ASSERT_TRUE(send(ShortcutState::pressed));
  EXPECT_EQ(main_calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST_F(GlobalShortcut, WithoutAMainWindowAPressDoesNothing) {
  register_global_shortcut(*fx.app);
  ASSERT_TRUE(fx.app->build_window(testing::window_named("splash")));
  ASSERT_TRUE(send(ShortcutState::pressed));
  // The press is delivered, but no other window is touched in place of "main".
  EXPECT_TRUE(fx.backend->window("splash")->calls().empty());
}

TEST_F(GlobalShortcut, AnUnknownKeyOrAMissingComponentNeverReachesTheDesktop) {
  auto shortcuts = platform::GlobalShortcuts::of(*fx.app);
  ASSERT_TRUE(shortcuts);
  std::optional<platform::Result<void>> unknown;
  // The lowercase "b" makes the code unknown; the callback has already run with an error by the
  // time register_shortcut returns.
  shortcuts->register_shortcut({{.shift = true}, "Keyb"}, handle_global_shortcut,
                               [&](platform::Result<void> outcome) { unknown = outcome; });
  ASSERT_TRUE(unknown && !*unknown);
  EXPECT_EQ(unknown->error().message, "unknown key code `Keyb`");

  // This app has no shell components, so registration finds no global shortcuts set up.
  auto bare = platform::fake::make_fake_app(dir.path() / "bare");
  EXPECT_EXIT(
      {
        register_global_shortcut(*bare.app);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^\\[quorvanta-einvoice\\] global shortcut register failed: global shortcuts are not set "
      "up\n$");
  EXPECT_TRUE(fx.backend->shortcuts().registered().empty());
  EXPECT_TRUE(bare.backend->shortcuts().registered().empty());
}

TEST_F(GlobalShortcut, ATakenShortcutPrintsOneLineAndStartUpGoesOn) {
  // The fake rejects the registration with this message.
  fx.backend->shortcuts().fail_with("Shift+Super+B is already taken by another program");
  EXPECT_EXIT(
      {
        auto result = setup_app(*fx.app);
        std::_Exit(result && fx.backend->window("main") && fx.backend->window("splash") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^\\[quorvanta-einvoice\\] global shortcut register failed: Shift\\+Super\\+B is already "
      "taken by another program\n$");
  const std::string log =
      testing::read_file(dir.path() / testing::TEST_IDENTIFIER / "vq-desktop.log");
  EXPECT_NE(log.find("[vq-desktop] Shell starting up"), std::string::npos);
  EXPECT_EQ(log.find("global shortcut"), std::string::npos);
}

// A desktop that asks the user first: the hook goes on to the windows at
// once, and the answer, whenever it comes, decides about the line and the key.
TEST_F(GlobalShortcut, StartUpGoesOnWhileTheDesktopAsksAndTheAnswerActsWhenItComes) {
  // One case per answer from the desktop: an accepted one, and a refused one whose line is printed
  // only after "set up".
  const struct {
    platform::Result<void> answer;
    const char* printed;
  } cases[] = {
      {platform::ok(), "^set up\n$"},
      {platform::Error{"the desktop refused the shortcut"},
       "^set up\n\\[quorvanta-einvoice\\] global shortcut register failed: the desktop refused "
       "the shortcut\n$"},
  };
  for (const auto& c : cases) {
    testing::TempDir root;
    auto app = testing::make_shell_app(root.path());
    // The fake keeps the registration pending until answer is called.
    app.backend->shortcuts().hold_answers();
    // A second answer fails because only one was pending, and the key works exactly when the
    // answer was ok.
    EXPECT_EXIT(
        {
          const bool set_up =
              static_cast<bool>(setup_app(*app.app)) && app.backend->window("splash")->visible() &&
              app.backend->window("main") &&
              !app.backend->shortcuts().send(focus_shortcut(), ShortcutState::pressed);
          std::cerr << "set up\n";
          const bool answered = app.backend->shortcuts().answer(c.answer) &&
                                !app.backend->shortcuts().answer(platform::ok());
          const bool key_works =
              app.backend->shortcuts().send(focus_shortcut(), ShortcutState::pressed) &&
              app.backend->window("main")->visible();
          std::_Exit(set_up && answered && key_works == c.answer.ok() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), c.printed);
  }
}

}  // namespace
}  // namespace shell
