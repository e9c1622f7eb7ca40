#pragma once

#include "platform/core/backend.hpp"
#include "platform/core/command_call.hpp"

namespace platform {

class App;

// Starts the call when it names one of the framework's own commands, the
// call moved into its task; false, with the call untouched, for any other
// name.
bool run_framework_command(App& app, CommandCall& call);

// The components' share of every application: the framework's own commands
// and the deep links of later launches. Each backend hands it to the core.
ComponentHooks component_hooks();

}  // namespace platform
