#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform {

// A key with its modifiers, as a menu item's accelerator text names it.
struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  // An upper-case letter, a digit, one punctuation character ("=", "[") or a
  // named key ("Home", "F5", "PageUp", "Space", "Plus").
  std::string key;

  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Reads the menu accelerator notation: modifiers first, the key last, joined
// by "+" ("CmdOrCtrl+Shift+R", "Alt+Home", "CmdOrCtrl+="). Modifiers and named
// keys are matched without regard to case. This platform has no Command key:
// "CmdOrCtrl" is Control.
Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace platform
