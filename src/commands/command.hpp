#pragma once

#include "platform/base/json.hpp"
#include "platform/base/result.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_call.hpp"

namespace shell {

// The error of every command: a plain text, passed to the page unchanged.
// Platform failures arrive with their own display text.
using CommandError = platform::Error;

// What a command's body gives back: its JSON result, or its error.
using CommandResult = platform::Result<platform::Json>;

using CommandBody = CommandResult (*)(platform::App& app, const platform::CommandCall& call);

// The window labelled "main", or "main window not available".
platform::Result<platform::Window> require_main_window(const platform::App& app);

}  // namespace shell
