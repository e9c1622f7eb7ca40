#include "commands/dispatch.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "commands/autostart_commands.hpp"
#include "commands/command.hpp"
#include "commands/context_menu.hpp"
#include "commands/page_commands.hpp"
#include "commands/save_pdf.hpp"
#include "commands/shortcuts_window.hpp"
#include "zoom/zoom_commands.hpp"

namespace shell {
namespace {

struct ShellCommand {
  std::string_view name;
  CommandBody body;
};

// The one list of the shell's commands: dispatch reads it, and the access
// lists grant its names, so a name cannot be granted but not dispatched.
constexpr std::array COMMANDS = {
    ShellCommand{"vq_print", vq_print},
    ShellCommand{"vq_save_pdf", vq_save_pdf},
    ShellCommand{"vq_zoom_in", vq_zoom_in},
    ShellCommand{"vq_zoom_out", vq_zoom_out},
    ShellCommand{"vq_zoom_reset", vq_zoom_reset},
    ShellCommand{"vq_take_pending_deep_link", vq_take_pending_deep_link},
    ShellCommand{"vq_set_badge", vq_set_badge},
    ShellCommand{"vq_request_exit", vq_request_exit},
    ShellCommand{"vq_show_context_menu", vq_show_context_menu},
    ShellCommand{"vq_clear_cache", vq_clear_cache},
    ShellCommand{"vq_reload_main", vq_reload_main},
    ShellCommand{"vq_open_shortcuts", vq_open_shortcuts},
    ShellCommand{"vq_get_autostart", vq_get_autostart},
    ShellCommand{"vq_set_autostart", vq_set_autostart},
};

constexpr auto NAMES = [] {
  std::array<std::string_view, COMMANDS.size()> names{};
  std::ranges::transform(COMMANDS, names.begin(), &ShellCommand::name);
  return names;
}();

// A permission id turns every underscore into a hyphen: with names of
// lower-case letters, digits and underscores only, each id still names one
// command.
constexpr bool well_formed(std::string_view name) {
  return name.starts_with("vq_") && std::ranges::all_of(name, [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

constexpr bool each_once(std::array<std::string_view, COMMANDS.size()> names) {
  std::ranges::sort(names);
  return std::ranges::adjacent_find(names) == names.end();
}

static_assert(std::ranges::all_of(NAMES, well_formed), "command names are vq_ and snake_case");
static_assert(each_once(NAMES), "each command name stands once in the table");

}  // namespace

std::span<const std::string_view> shell_command_names() { return NAMES; }

bool dispatch_command(platform::AppHandle app, platform::CommandCall call) {
  const auto command = std::ranges::find(COMMANDS, call.name, &ShellCommand::name);
  if (command == COMMANDS.end()) return false;
  // Everything of the command, its arguments included, runs in its own task.
  app->runtime().spawn([app, call = std::move(call), body = command->body] {
    CommandResult result = body(*app, call);
    if (result)
      call.responder->resolve(*result);
    else
      call.responder->reject(platform::Json(result.error().message));
  });
  return true;
}

}  // namespace shell
