#pragma once

#include "commands/command.hpp"

namespace shell {

inline constexpr char SHORTCUTS_LABEL[] = "shortcuts";

// Brings the keyboard-shortcut window forward, or builds it.
platform::Result<void> open_shortcuts_window(platform::App& app);

CommandResult vq_open_shortcuts(platform::App& app, const platform::CommandCall& call);

}  // namespace shell
