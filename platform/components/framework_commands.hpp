#pragma once

#include "platform/core/command_call.hpp"

namespace platform {

class App;

// Starts the call when it names one of the framework's own commands, the
// call moved into its task; false, with the call untouched, for any other
// name.
bool run_framework_command(App& app, CommandCall& call);

}  // namespace platform
