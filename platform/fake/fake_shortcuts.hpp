#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/global_shortcut.hpp"

namespace platform::fake {

// The desktop's global shortcuts as a test scripts them.
class FakeShortcuts {
 public:
  Result<void> add(AppHandle app, const Shortcut& shortcut, ShortcutHandler handler);

  // Test side.
  // Every later registration fails with `text`, as when another program
  // holds the combination.
  void fail_with(std::string text);
  std::vector<Shortcut> registered() const;
  // The user presses or releases `shortcut`; false when it is not registered.
  bool send(const Shortcut& shortcut, ShortcutState state);

 private:
  struct Entry {
    std::weak_ptr<App> app;
    Shortcut shortcut;
    ShortcutHandler handler;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::optional<std::string> failure_;
};

}  // namespace platform::fake
