#include "platform/fake/fake_shortcuts.hpp"

namespace platform::fake {

Result<void> FakeShortcuts::add(AppHandle app, const Shortcut& shortcut, ShortcutHandler handler) {
  std::lock_guard lock(mutex_);
  if (failure_) return Error{*failure_};
  entries_.push_back({std::move(app), shortcut, std::move(handler)});
  return ok();
}

void FakeShortcuts::fail_with(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

std::vector<Shortcut> FakeShortcuts::registered() const {
  std::lock_guard lock(mutex_);
  std::vector<Shortcut> out;
  for (const auto& entry : entries_) out.push_back(entry.shortcut);
  return out;
}

bool FakeShortcuts::send(const Shortcut& shortcut, ShortcutState state) {
  std::vector<Entry> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
      if (entry.shortcut == shortcut) matching.push_back(entry);
  }
  // Outside the lock: a handler may register again.
  for (const auto& entry : matching)
    if (auto app = entry.app.lock()) entry.handler(app, entry.shortcut, ShortcutEvent{state});
  return !matching.empty();
}

}  // namespace platform::fake
