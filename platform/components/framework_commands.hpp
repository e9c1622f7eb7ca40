#pragma once

#include <span>

#include "platform/components/framework_command.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/command_call.hpp"

namespace platform {

class App;

// The framework's areas, whose default sets make up the framework's own:
// "app", "event", "image", "menu", "path", "resources", "tray", "webview",
// "window".
std::span<const ComponentSurface> framework_areas();

// The components, in the order their page API parts are added: "autostart",
// "deep-link", "dialog", "fs", "global-shortcut", "notification", "opener",
// "window-state".
std::span<const ComponentSurface> framework_components();

// Starts the call when it names a command of an area or a component that has
// a handler, the call moved into its task; false, with the call untouched,
// for any other name.
bool run_framework_command(App& app, CommandCall& call);

// The components' share of every application: the framework's own commands
// and the deep links of later launches. Each backend hands it to the core.
ComponentHooks component_hooks();

}  // namespace platform
