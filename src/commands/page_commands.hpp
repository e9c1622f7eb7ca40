#pragma once

#include "commands/command.hpp"

namespace shell {

CommandResult vq_print(platform::App& app, const platform::CommandCall& call);
CommandResult vq_clear_cache(platform::App& app, const platform::CommandCall& call);
CommandResult vq_reload_main(platform::App& app, const platform::CommandCall& call);
CommandResult vq_request_exit(platform::App& app, const platform::CommandCall& call);
CommandResult vq_set_badge(platform::App& app, const platform::CommandCall& call);
CommandResult vq_take_pending_deep_link(platform::App& app, const platform::CommandCall& call);

// Six seconds after a Retry: when the splash is still up, the page never
// reported its load, so the main window is revealed anyway.
platform::Task<> run_retry_escape_hatch(platform::AppHandle app);

}  // namespace shell
