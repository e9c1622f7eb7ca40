#pragma once

#include <span>
#include <string_view>

#include "platform/acl/manifest.hpp"
#include "platform/base/json.hpp"
#include "platform/base/result.hpp"
#include "platform/core/command_call.hpp"

namespace platform {

class App;

// One of the framework's own commands. The handler runs after the access
// check, on a task of the runtime, and settles the call now or later.
using FrameworkHandler = void (*)(App& app, const CommandCall& call);

// A command by its name within its area or component: "is_enabled" of
// "autostart" is called as "autostart.is_enabled".
struct FrameworkCommand {
  std::string_view name;
  // None: the name can be granted, but nothing here answers it, so a call
  // ends as a command that is not found.
  FrameworkHandler handler = nullptr;
  // Answered on the calling thread: for handlers that only look at their
  // arguments or at facts fixed at start, so that the answer keeps its place
  // among the page's events and costs no trip through a worker.
  bool at_once = false;
  // Allowed by the default set of its area or component.
  bool in_default_set = true;
  // With an allow and a deny permission of its own. A name without them is
  // granted only through the other permissions of its component.
  bool own_permissions = true;
};

// A command that the default set leaves out: granted by its own permission or
// the component's others only.
constexpr FrameworkCommand outside_default_set(std::string_view name,
                                               FrameworkHandler handler = nullptr) {
  return {.name = name, .handler = handler, .in_default_set = false};
}

// What an area of the framework or a component offers pages, declared once:
// its commands, from which its permission manifest and the dispatch follow,
// and its part of the page API.
struct ComponentSurface {
  // The manifest's key, and the prefix of its commands' names.
  std::string_view key;
  std::span<const FrameworkCommand> commands;
  // Permissions and sets beyond each command's own, added to the manifest
  // derived from the commands.
  void (*extend_manifest)(acl::Manifest& manifest) = nullptr;
  // The script that adds the component's part to the page API; empty for
  // none.
  std::string_view page_api = {};
};

// Resolves with the value or rejects with the error's text.
void settle(const CommandCall& call, const Result<Json>& result);

// Rejects the call: the command has no meaning on a desktop on Linux.
void unsupported(App& app, const CommandCall& call);

// The framework's areas and the components, each defined beside its code.
ComponentSurface app_surface();
ComponentSurface event_surface();
ComponentSurface image_surface();
ComponentSurface menu_surface();
ComponentSurface path_surface();
ComponentSurface resources_surface();
ComponentSurface tray_surface();
ComponentSurface webview_surface();
ComponentSurface window_surface();
ComponentSurface autostart_surface();
ComponentSurface deep_link_surface();
ComponentSurface dialog_surface();
ComponentSurface fs_surface();
ComponentSurface global_shortcut_surface();
ComponentSurface notification_surface();
ComponentSurface opener_surface();
ComponentSurface window_state_surface();

}  // namespace platform
