#pragma once

#include "platform/commands.hpp"

namespace platform {

class App;

// Answers the call when it names one of the framework's own commands that
// this backend carries out; false for any other name.
bool run_framework_command(App& app, CommandCall& call);

}  // namespace platform
