/*
 * Command handlers that read and change the enabled state of the App's Autostart component. Each
 * one returns the first error from looking up the component, reading an argument or making the
 * change.
 */
#include "commands/autostart_commands.hpp"

#include "platform/components/autostart.hpp"
#include "platform/core/command_args.hpp"

namespace shell {

CommandResult vq_get_autostart(platform::App& app, const platform::CommandCall&) {
  auto autostart = platform::Autostart::of(app);
  if (!autostart) return autostart.error();
  auto enabled = autostart->is_enabled();
  if (!enabled) return enabled.error();
  // The current state goes back as a JSON boolean.
  return platform::Json(*enabled);
}

CommandResult vq_set_autostart(platform::App& app, const platform::CommandCall& call) {
  // The argument is read before Autostart is looked up, so a missing or non-boolean enabled fails
  // without touching the component.
  auto enabled = platform::args::boolean(call.args, call.name, "enabled");
  if (!enabled) return enabled.error();
  auto autostart = platform::Autostart::of(app);
  if (!autostart) return autostart.error();
  // Asked every time, whatever the setting is now.
  if (auto r = *enabled ? autostart->enable() : autostart->disable(); !r) return r.error();
  // Success answers with JSON null.
  return platform::Json(nullptr);
}

}  // namespace shell
