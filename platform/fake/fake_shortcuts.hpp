#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/global_shortcut.hpp"

namespace platform::fake {

// The desktop's global shortcuts as a test scripts them.
class FakeShortcuts {
 public:
  void add(AppHandle app, const Shortcut& shortcut, ShortcutHandler handler,
           ShortcutRegistered done);

  // Test side.
  // Every later registration fails with `text`, as when another program
  // holds the combination.
  void fail_with(std::string text);
  // Later registrations wait for answer(), as a desktop that asks the user.
  void hold_answers();
  // Answers the oldest waiting registration; false when none waits.
  bool answer(Result<void> outcome);
  // The registered shortcuts, those still waiting for their answer included.
  std::vector<Shortcut> registered() const;
  // The user presses or releases `shortcut`; false when it is not bound.
  bool send(const Shortcut& shortcut, ShortcutState state);

 private:
  struct Entry {
    std::weak_ptr<App> app;
    Shortcut shortcut;
    ShortcutHandler handler;
  };
  struct Waiting {
    Entry entry;
    ShortcutRegistered done;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // bound
  std::deque<Waiting> waiting_;
  std::optional<std::string> failure_;
  bool holding_ = false;
};

}  // namespace platform::fake
