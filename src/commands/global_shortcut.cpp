#include "commands/global_shortcut.hpp"

#include "platform/components/global_shortcut.hpp"
#include "windows/main_window.hpp"

namespace shell {

platform::Shortcut focus_shortcut() {
  return {platform::Modifiers{.shift = true, .super = true}, "KeyB"};
}

void handle_global_shortcut(platform::AppHandle app, const platform::Shortcut&,
                            const platform::ShortcutEvent& event) {
  if (event.state == platform::ShortcutState::released) return;
  if (auto main = main_window(*app)) bring_forward(*main);
}

platform::Result<void> register_global_shortcut(platform::App& app) {
  auto shortcuts = platform::GlobalShortcuts::of(app);
  if (!shortcuts) return shortcuts.error();
  return shortcuts->register_shortcut(focus_shortcut(), handle_global_shortcut);
}

}  // namespace shell
