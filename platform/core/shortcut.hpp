#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform {

class App;
using AppHandle = std::shared_ptr<App>;

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  // The Windows or Command key.
  bool super = false;

  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// A key combination that reaches the application from anywhere on the
// desktop.
struct Shortcut {
  Modifiers modifiers;
  // The physical key by its UI Events code: "KeyA".."KeyZ", "Digit0".."Digit9",
  // "F1".."F24".
  std::string code;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// What the key is called on a keyboard: "B" for "KeyB", "1" for "Digit1";
// empty for a code that is not one of the above.
std::string key_name(std::string_view code);

// As people write it: "Shift+Super+B".
std::string shortcut_text(const Shortcut& shortcut);

enum class ShortcutState { pressed, released };

struct ShortcutEvent {
  ShortcutState state = ShortcutState::pressed;
};

// Runs on the main thread, for each press and release of the combination.
using ShortcutHandler =
    std::function<void(AppHandle, const Shortcut& shortcut, const ShortcutEvent& event)>;

// Runs on the main thread, once, with the outcome of a registration: at once,
// or when the desktop answers (it may ask the user first).
using ShortcutRegistered = std::function<void(Result<void> outcome)>;

}  // namespace platform
