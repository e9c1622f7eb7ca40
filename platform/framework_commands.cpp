#include "platform/framework_commands.hpp"

#include "platform/command_args.hpp"

namespace platform {

bool run_framework_command(App&, CommandCall& call) {
  // The page API keeps its listeners in the page; asking here is how a page
  // learns whether it may hear events at all.
  if (call.name == "event.listen") {
    if (auto event = args::string(call.args, call.name, "event"); !event)
      call.responder->reject(Json(event.error().message));
    else
      call.responder->resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace platform
