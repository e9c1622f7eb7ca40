#pragma once

#include "commands/command.hpp"

namespace shell {

// The page's context menu, built anew: Back, Forward, Reload, a separator,
// Copy and Paste.
platform::Result<platform::Menu> build_context_menu();

// Pops the context menu up over the main window at the pointer; resolves
// with null once it shows. The choice arrives as a menu event.
CommandResult vq_show_context_menu(platform::App& app, const platform::CommandCall& call);

}  // namespace shell
