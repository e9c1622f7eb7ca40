/*
 * Declares the two autostart command handlers, each taking the App and the incoming call.
 */
#pragma once

#include "commands/command.hpp"

namespace shell {

CommandResult vq_get_autostart(platform::App& app, const platform::CommandCall& call);
CommandResult vq_set_autostart(platform::App& app, const platform::CommandCall& call);

}  // namespace shell
