/*
 * Tests accelerator parsing and the menu builders that check accelerators. Valid texts must give
 * the expected modifier flags and key, with modifier spellings mapped to one form and key names
 * normalised. Invalid texts must give the exact error message. The menu tests show that
 * `make_menu_item` checks its entry as it is built. They also show that `check_menu`, `make_menu`
 * and `make_submenu` reject a bad entry at any depth in the menu.
 */
#include <gtest/gtest.h>

#include "platform/core/accelerator.hpp"
#include "platform/core/menu.hpp"

namespace platform {
namespace {

// Pairs an input text with its expected parse. As the cases show, the fields are ctrl, shift, alt,
// super, then the key.
struct Parsed {
  const char* text;
  Accelerator expected;
};

// The cases show several rules. "Ctrl", "control", "CmdOrCtrl" and "CommandOrControl" all set the
// first flag. Modifier names ignore case. A lowercase key "r" becomes "R", and "esc" becomes
// "Escape".
TEST(Accelerator, ReadsEveryTextTheMenusUse) {
  const Parsed cases[] = {
      {"CmdOrCtrl+P", {true, false, false, false, "P"}},
      {"CmdOrCtrl+R", {true, false, false, false, "R"}},
      {"CmdOrCtrl+Shift+R", {true, true, false, false, "R"}},
      {"CmdOrCtrl+=", {true, false, false, false, "="}},
      {"CmdOrCtrl+-", {true, false, false, false, "-"}},
      {"CmdOrCtrl+0", {true, false, false, false, "0"}},
      {"CmdOrCtrl+[", {true, false, false, false, "["}},
      {"CmdOrCtrl+]", {true, false, false, false, "]"}},
      {"Alt+Home", {false, false, true, false, "Home"}},
      {"CmdOrCtrl+/", {true, false, false, false, "/"}},
      {"CmdOrCtrl+Alt+I", {true, false, true, false, "I"}},
      // Spellings beside those.
      {"Ctrl+r", {true, false, false, false, "R"}},
      {"control+shift+alt+super+F12", {true, true, true, true, "F12"}},
      {"CommandOrControl+PageDown", {true, false, false, false, "PageDown"}},
      {"Shift+esc", {false, true, false, false, "Escape"}},
      {"F1", {false, false, false, false, "F1"}},
      {"Alt+Plus", {false, false, true, false, "Plus"}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    // `ASSERT` stops at the first text that fails and prints its error message.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(Accelerator, RefusesWhatDoesNotRead) {
  struct Bad {
    const char* text;
    const char* message;
  };
  // Whitespace is not trimmed: " R" is rejected as a key and " CmdOrCtrl" as a modifier. A
  // repeated modifier is rejected even when it is spelled another way, as in "CmdOrCtrl+Ctrl".
  const Bad cases[] = {
      {"", "invalid accelerator ``: it is empty"},
      {"CmdOrCtrl+", "invalid accelerator `CmdOrCtrl+`: it names no key"},
      {"+R", "invalid accelerator `+R`: a part is empty"},
      {"CmdOrCtrl++", "invalid accelerator `CmdOrCtrl++`: a part is empty"},
      {"CmdOrCtrl+Shift",
       "invalid accelerator `CmdOrCtrl+Shift`: it names no key after the modifiers"},
      {"R+CmdOrCtrl", "invalid accelerator `R+CmdOrCtrl`: `R` is not a modifier"},
      {"Hyper+R", "invalid accelerator `Hyper+R`: `Hyper` is not a modifier"},
      {"CmdOrCtrl+Ctrl+R", "invalid accelerator `CmdOrCtrl+Ctrl+R`: `Ctrl` stands twice"},
      {"CmdOrCtrl+RR", "invalid accelerator `CmdOrCtrl+RR`: `RR` is not a key"},
      {"CmdOrCtrl+F25", "invalid accelerator `CmdOrCtrl+F25`: `F25` is not a key"},
      {"CmdOrCtrl+F0", "invalid accelerator `CmdOrCtrl+F0`: `F0` is not a key"},
      {"CmdOrCtrl+ R", "invalid accelerator `CmdOrCtrl+ R`: ` R` is not a key"},
      {" CmdOrCtrl+R", "invalid accelerator ` CmdOrCtrl+R`: ` CmdOrCtrl` is not a modifier"},
      {"CmdOrCtrl+é", "invalid accelerator `CmdOrCtrl+é`: `é` is not a key"},
      {"CmdOrCtrl+!", "invalid accelerator `CmdOrCtrl+!`: `!` is not a key"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

TEST(MenuCreation, ChecksEachEntryAsItIsMade) {
  auto item = make_menu_item("vq_reload", "Reload", true, "CmdOrCtrl+R");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->accelerator, "CmdOrCtrl+R");
  // An empty accelerator is accepted; it means the item has no shortcut.
  EXPECT_TRUE(make_menu_item("vq_clear_cache", "Clear Cache & Reload", true, ""));

  auto bad = make_menu_item("vq_reload", "Reload", true, "CmdOrCtrl+Reload");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid accelerator `CmdOrCtrl+Reload`: `Reload` is not a key");
  // Apart from the accelerator, an empty id is the other failure these calls check.
  EXPECT_EQ(make_menu_item("", "Nameless", true, "").error().message, "a menu item needs an id");

  auto check = make_check_menu_item("tray_pin", "Pin", true, true);
  ASSERT_TRUE(check);
  // The last argument to `make_check_menu_item` sets the item's initial checked state.
  EXPECT_TRUE(*check->mark->checked());
}

TEST(MenuCreation, AnEntryBuiltByHandIsCheckedWhereverItSits) {
  // The bad accelerator sits two submenus down, after a separator, so the check must walk into
  // nested submenus to find it.
  Menu menu{
      {Submenu{"View", {MenuSeparator{}, Submenu{"Deep", {MenuItem{"x", "X", true, "Ctrl+"}}}}}}};
  auto checked = check_menu(menu);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message, "invalid accelerator `Ctrl+`: it names no key");
  EXPECT_FALSE(make_menu(menu.entries));
  EXPECT_FALSE(make_submenu("Top", menu.entries));

  // A check item whose mark is null is rejected. A predefined item with no label passes.
  EXPECT_FALSE(check_menu(Menu{{CheckMenuItem{"pin", "Pin", true, nullptr}}}));
  EXPECT_TRUE(check_menu(Menu{{PredefinedItem{PredefinedKind::quit, std::nullopt}}}));
}

}  // namespace
}  // namespace platform
