#include <array>

#include "platform/components/deep_links.hpp"
#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_args.hpp"
#include "platform/core/events.hpp"

namespace platform {
namespace {

// The page API keeps its listeners in the page: asking here is how a page
// learns whether it may hear events at all, and unlistening drops the
// page's own entry.
void listen(App&, const CommandCall& call) {
  auto event = args::string(call.args, call.name, "event");
  if (!event) return settle(call, event.error());
  if (!is_valid_event_name(*event)) return settle(call, Error{"invalid event name: " + *event});
  settle(call, Json(nullptr));
}

Json payload_of(const CommandCall& call) {
  if (!call.args.is_object()) return nullptr;
  auto it = call.args.find("payload");
  return it == call.args.end() ? Json(nullptr) : *it;
}

// A page's event must not pass for one of the application's or the
// platform's: their names are refused.
Result<std::string> page_event_name(const App& app, const CommandCall& call) {
  auto event = args::string(call.args, call.name, "event");
  if (!event) return event.error();
  if (!is_valid_event_name(*event)) return Error{"invalid event name: " + *event};
  bool reserved = *event == DEEP_LINK_OPEN_URL_EVENT;
  for (const auto& prefix : app.config().reserved_event_prefixes)
    reserved = reserved || event->starts_with(prefix);
  if (reserved) return Error{"the event name " + *event + " is reserved for the application"};
  return event;
}

void emit(App& app, const CommandCall& call) {
  auto event = page_event_name(app, call);
  if (!event) return settle(call, event.error());
  auto done = app.emit_to_pages(*event, payload_of(call));
  settle(call, done ? Result<Json>(nullptr) : Result<Json>(done.error()));
}

// The target is a window's label, or an object that names one.
Result<std::string> target_label(const CommandCall& call) {
  if (call.args.is_object()) {
    auto it = call.args.find("target");
    if (it != call.args.end() && it->is_object()) return args::string(*it, call.name, "label");
  }
  return args::string(call.args, call.name, "target");
}

void emit_to(App& app, const CommandCall& call) {
  auto target = target_label(call);
  if (!target) return settle(call, target.error());
  auto event = page_event_name(app, call);
  if (!event) return settle(call, event.error());
  auto done = app.emit_to_pages_of(*target, *event, payload_of(call));
  settle(call, done ? Result<Json>(nullptr) : Result<Json>(done.error()));
}

constexpr std::array COMMANDS = {
    FrameworkCommand{"listen", listen, true},
    FrameworkCommand{"unlisten", listen, true},
    FrameworkCommand{"emit", emit},
    FrameworkCommand{"emit_to", emit_to},
};

}  // namespace

ComponentSurface event_surface() { return {.key = "event", .commands = COMMANDS}; }

}  // namespace platform
