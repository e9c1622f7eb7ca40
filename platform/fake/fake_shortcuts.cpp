/*
 * Stands in for the desktop's global shortcut service. Registrations are bound at once, fail with
 * a scripted text, or are queued until the test answers them. Queued registrations are answered
 * oldest first, and only a successful answer binds the shortcut. Callbacks and handlers run after
 * the mutex is released, so they may register again.
 */
#include "platform/fake/fake_shortcuts.hpp"

namespace platform::fake {

void FakeShortcuts::add(AppHandle app, const Shortcut& shortcut, ShortcutHandler handler,
                        ShortcutRegistered done) {
  Result<void> outcome = ok();
  {
    std::lock_guard lock(mutex_);
    // The entry keeps the app only as a weak_ptr, so a registration does not keep the app alive.
    Entry entry{std::move(app), shortcut, std::move(handler)};
    // A scripted failure wins over holding; the entry is then dropped and `done` gets the error.
    if (failure_) {
      outcome = Error{*failure_};
    } else if (holding_) {
      waiting_.push_back({std::move(entry), std::move(done)});
      return;
    } else {
      entries_.push_back(std::move(entry));
    }
  }
  // Outside the lock, as answer() does: `done` may register again.
  done(std::move(outcome));
}

void FakeShortcuts::fail_with(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

void FakeShortcuts::hold_answers() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

bool FakeShortcuts::answer(Result<void> outcome) {
  ShortcutRegistered done;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return false;
    Waiting waiting = std::move(waiting_.front());
    waiting_.pop_front();
    // A failed answer drops the entry, but `done` is still told the outcome.
    if (outcome) entries_.push_back(std::move(waiting.entry));
    done = std::move(waiting.done);
  }
  done(std::move(outcome));
  return true;
}

std::vector<Shortcut> FakeShortcuts::registered() const {
  std::lock_guard lock(mutex_);
  std::vector<Shortcut> out;
  for (const auto& entry : entries_) out.push_back(entry.shortcut);
  // Bound shortcuts come first, then waiting ones in the order they were made.
  for (const auto& waiting : waiting_) out.push_back(waiting.entry.shortcut);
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
  // This is true whenever a bound entry matches, even if its app is gone and no handler ran.
  return !matching.empty();
}

}  // namespace platform::fake
