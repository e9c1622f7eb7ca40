/*
 * Answers the page's "app" queries, each handler settling its call at once with one JSON value
 * taken from the application's configuration or fixed here. COMMANDS pairs command names with
 * handlers, and app_surface publishes them under the key "app". Listener registration is routed to
 * `unsupported`.
 */
#include <array>

#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"
#include "platform/core/context.hpp"

namespace platform {
namespace {

// This framework's own version, which pages may ask for.
constexpr char FRAMEWORK_VERSION[] = "1.0.0";

void version(App& app, const CommandCall& call) {
  settle(call, Json(app.context().config.version));
}

void name(App& app, const CommandCall& call) {
  settle(call, Json(app.context().config.product_name));
}

// Settles with the compiled-in constant above, not the configured application version that
// version() returns.
void framework_version(App&, const CommandCall& call) { settle(call, Json(FRAMEWORK_VERSION)); }

void identifier(App& app, const CommandCall& call) {
  settle(call, Json(app.context().config.identifier));
}

// A running program cannot tell which package format brought it.
void bundle_type(App&, const CommandCall& call) { settle(call, Json(nullptr)); }

// Answers true unconditionally; nothing about the current windows is consulted.
void supports_multiple_windows(App&, const CommandCall& call) { settle(call, Json(true)); }

constexpr std::array COMMANDS = {
    FrameworkCommand{"version", version},
    FrameworkCommand{"name", name},
    FrameworkCommand{"framework_version", framework_version},
    FrameworkCommand{"identifier", identifier},
    FrameworkCommand{"bundle_type", bundle_type},
    // They belong to mobile platforms.
    FrameworkCommand{"register_listener", unsupported},
    FrameworkCommand{"remove_listener", unsupported},
    FrameworkCommand{"supports_multiple_windows", supports_multiple_windows},
};

}  // namespace

ComponentSurface app_surface() { return {.key = "app", .commands = COMMANDS}; }

}  // namespace platform
