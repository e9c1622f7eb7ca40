/*
 * Registers one system-wide key combination whose press brings the main window forward.
 * Registration reports its outcome through a callback. A missing shortcut component and a later
 * registration failure both go through the same report lambda, which prints nothing on success.
 */
#include "commands/global_shortcut.hpp"

#include <iostream>

#include "platform/components/global_shortcut.hpp"
#include "windows/main_window.hpp"

namespace shell {

platform::Shortcut focus_shortcut() {
  return {platform::Modifiers{.shift = true, .super = true}, "KeyB"};
}

void handle_global_shortcut(platform::AppHandle app, const platform::Shortcut&,
                            const platform::ShortcutEvent& event) {
  // Only the release is skipped, so any other state acts.
  if (event.state == platform::ShortcutState::released) return;
  if (auto main = main_window(*app)) bring_forward(*main);
}

void register_global_shortcut(platform::App& app) {
  auto report = [](const platform::Result<void>& outcome) {
    if (outcome) return;
    // One write: the line must not mix with others printed meanwhile.
    std::cerr << "[quorvanta-einvoice] global shortcut register failed: " +
                     outcome.error().message + "\n";
  };
  auto shortcuts = platform::GlobalShortcuts::of(app);
  // Without the component nothing is registered, and the error is reported at once instead of
  // through the callback.
  if (!shortcuts) return report(shortcuts.error());
  shortcuts->register_shortcut(focus_shortcut(), handle_global_shortcut, report);
}

}  // namespace shell
