#pragma once

#include "platform/core/app.hpp"
#include "platform/core/shortcut.hpp"

namespace shell {

// Shift+Super+B (Shift+Command+B on a Mac keyboard).
platform::Shortcut focus_shortcut();

// The press brings the main window forward; the release does nothing.
void handle_global_shortcut(platform::AppHandle app, const platform::Shortcut& shortcut,
                            const platform::ShortcutEvent& event);

// Registers focus_shortcut() with its handler and returns at once; a failure
// prints one line to standard error when it is known, maybe much later.
void register_global_shortcut(platform::App& app);

}  // namespace shell
