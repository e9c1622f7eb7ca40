#pragma once

#include <span>
#include <string_view>

#include "platform/base/json.hpp"
#include "platform/base/result.hpp"
#include "platform/core/command_call.hpp"

namespace platform {

class App;

// One of the framework's own commands. The handler runs after the access
// check, on a task of the runtime, and settles the call now or later.
using FrameworkHandler = void (*)(App& app, const CommandCall& call);

struct FrameworkCommand {
  std::string_view name;
  FrameworkHandler handler;
  // Answered on the calling thread: for handlers that only look at their
  // arguments or at facts fixed at start, so that the answer keeps its place
  // among the page's events and costs no trip through a worker.
  bool at_once = false;
};

// Resolves with the value or rejects with the error's text.
void settle(const CommandCall& call, const Result<Json>& result);

// The commands of each area, defined beside the area's code.
std::span<const FrameworkCommand> event_commands();
std::span<const FrameworkCommand> app_info_commands();
std::span<const FrameworkCommand> path_commands();
std::span<const FrameworkCommand> window_commands();
std::span<const FrameworkCommand> fs_commands();
std::span<const FrameworkCommand> dialog_commands();
std::span<const FrameworkCommand> notification_commands();

}  // namespace platform
