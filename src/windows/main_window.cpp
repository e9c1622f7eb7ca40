/*
 * Finds the main window by its label, and brings a window forward by showing, unminimizing and
 * focusing it in that order.
 */
#include "windows/main_window.hpp"

namespace shell {

std::optional<platform::Window> main_window(const platform::App& app) {
  return app.get_window(MAIN_LABEL);
}

void bring_forward(const platform::Window& window) {
  (void)window.show();
  (void)window.unminimize();
  (void)window.set_focus();
}

}  // namespace shell
