#include "windows/main_window.hpp"

namespace shell {

std::optional<platform::Window> main_window(const platform::App& app) {
  return app.get_window(MAIN_LABEL);
}

}  // namespace shell
