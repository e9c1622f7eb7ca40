/*
 * Gathers every area's and component's commands into one table keyed by "<key>.<name>", which is
 * built on the first lookup and kept for the life of the process, and dispatches calls through it.
 * run_framework_command looks up the call's name in that table. A handler marked at_once runs
 * right away on the calling thread; any other runs in a runtime task that takes the moved call.
 * Handlers report back through settle, which turns a Result into the responder's resolve or
 * reject, and component_hooks hands the dispatcher to the core.
 */
#include "platform/components/framework_commands.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/app.hpp"

namespace platform {
namespace {

using Table = std::unordered_map<std::string, const FrameworkCommand*>;

Table build_table() {
  Table table;
  // Areas are visited before components, and emplace keeps the first entry, so a full name
  // declared twice keeps its first handler. Commands without a handler never enter the table.
  for (auto surfaces : {framework_areas(), framework_components()})
    for (const ComponentSurface& surface : surfaces)
      for (const FrameworkCommand& command : surface.commands)
        if (command.handler)
          table.emplace(std::string(surface.key) + "." + std::string(command.name), &command);
  return table;
}

const Table& table() {
  static const Table commands = build_table();
  return commands;
}

}  // namespace

std::span<const ComponentSurface> framework_areas() {
  static const std::vector<ComponentSurface> areas = {
      app_surface(),       event_surface(), image_surface(),   menu_surface(),   path_surface(),
      resources_surface(), tray_surface(),  webview_surface(), window_surface(),
  };
  return areas;
}

std::span<const ComponentSurface> framework_components() {
  static const std::vector<ComponentSurface> components = {
      autostart_surface(),       deep_link_surface(),    dialog_surface(), fs_surface(),
      global_shortcut_surface(), notification_surface(), opener_surface(), window_state_surface(),
  };
  return components;
}

void settle(const CommandCall& call, const Result<Json>& result) {
  if (result)
    call.responder->resolve(*result);
  else
    call.responder->reject(Json(result.error().message));
}

void unsupported(App&, const CommandCall& call) {
  // call.name is the full name, since that is how the table is keyed: "notification.list_channels"
  // rejects with "notification.list_channels is not supported on this platform".
  settle(call, Error{call.name + " is not supported on this platform"});
}

bool run_framework_command(App& app, CommandCall& call) {
  auto found = table().find(call.name);
  // Returning here, before anything else happens, leaves the call unmoved for the caller.
  if (found == table().end()) return false;
  const FrameworkCommand& command = *found->second;
  if (command.at_once) {
    command.handler(app, call);
    return true;
  }
  // Each call in a task of its own, as the application's commands: a slow
  // one holds no other and never the main loop.
  app.runtime().spawn([app = app.handle(), call = std::move(call), handler = command.handler] {
    handler(*app, call);
  });
  return true;
}

ComponentHooks component_hooks() { return {&run_framework_command}; }

}  // namespace platform
