#pragma once

#include "commands/command.hpp"

namespace shell {

// Asks where to save the page's PDF document, then writes its bytes there:
// true when written, false when the dialog was cancelled.
CommandResult vq_save_pdf(platform::App& app, const platform::CommandCall& call);

}  // namespace shell
