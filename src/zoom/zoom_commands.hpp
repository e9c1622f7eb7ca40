#pragma once

#include "commands/command.hpp"

namespace shell {

// Each resolves with the factor now applied.
CommandResult vq_zoom_in(platform::App& app, const platform::CommandCall& call);
CommandResult vq_zoom_out(platform::App& app, const platform::CommandCall& call);
CommandResult vq_zoom_reset(platform::App& app, const platform::CommandCall& call);

}  // namespace shell
