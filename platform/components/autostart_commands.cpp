/*
 * Exposes Autostart to pages as the "autostart" commands. Each handler builds an Autostart from
 * the app on every call, so a missing registration or identifier becomes that call's error. It
 * then settles the call with null or with the boolean state.
 */
#include <array>

#include "platform/components/autostart.hpp"
#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"

namespace platform {

// Compiled in from page_api/autostart.js.
extern const std::string_view AUTOSTART_PAGE_API;

namespace {

// A successful void result becomes JSON null; a failure passes its error through.
void settle_void(const CommandCall& call, const Result<void>& done) {
  settle(call, done ? Result<Json>(nullptr) : Result<Json>(done.error()));
}

void enable(App& app, const CommandCall& call) {
  auto autostart = Autostart::of(app);
  settle_void(call, autostart ? autostart->enable() : Result<void>(autostart.error()));
}

void disable(App& app, const CommandCall& call) {
  auto autostart = Autostart::of(app);
  settle_void(call, autostart ? autostart->disable() : Result<void>(autostart.error()));
}

void is_enabled(App& app, const CommandCall& call) {
  auto autostart = Autostart::of(app);
  // Setup errors are settled before the entry file is touched.
  if (!autostart) return settle(call, autostart.error());
  auto enabled = autostart->is_enabled();
  settle(call, enabled ? Result<Json>(*enabled) : Result<Json>(enabled.error()));
}

constexpr std::array COMMANDS = {
    FrameworkCommand{"enable", enable},
    FrameworkCommand{"disable", disable},
    FrameworkCommand{"is_enabled", is_enabled},
};

}  // namespace

ComponentSurface autostart_surface() {
  return {.key = "autostart", .commands = COMMANDS, .page_api = AUTOSTART_PAGE_API};
}

}  // namespace platform
