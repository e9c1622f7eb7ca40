#include "commands/dispatch.hpp"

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

}  // namespace

bool dispatch_command(platform::AppHandle app, platform::CommandCall call) {
  const ShellCommand* command = nullptr;
  for (const auto& candidate : COMMANDS)
    if (candidate.name == call.name) command = &candidate;
  if (!command) return false;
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
