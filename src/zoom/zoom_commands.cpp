#include "zoom/zoom_commands.hpp"

#include "zoom/zoom_level.hpp"

namespace shell {
namespace {

CommandResult answer(platform::Result<double> applied) {
  if (!applied) return applied.error();
  return platform::Json(*applied);
}

}  // namespace

// The step is a plain addition to the factor as it is now; apply_zoom clamps.
CommandResult vq_zoom_in(platform::App& app, const platform::CommandCall&) {
  return answer(apply_zoom(app, current_zoom(app) + 0.1));
}

CommandResult vq_zoom_out(platform::App& app, const platform::CommandCall&) {
  return answer(apply_zoom(app, current_zoom(app) - 0.1));
}

CommandResult vq_zoom_reset(platform::App& app, const platform::CommandCall&) {
  return answer(apply_zoom(app, 1.0));
}

}  // namespace shell
