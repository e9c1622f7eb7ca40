/*
 * Builds the page's context menu and pops it up over the main window. A failure to find the
 * window, build the menu or show it becomes the command's error. The chosen item's id later
 * reaches the menu-event handler.
 */
#include "commands/context_menu.hpp"

#include "commands/app_menu.hpp"
#include "commands/menu_entries.hpp"
#include "windows/main_window.hpp"

namespace shell {

platform::Result<platform::Menu> build_context_menu() {
  return MenuEntries()
      .add(menu_item("vq_ctx_back", "Back", ""))
      .add(menu_item("vq_ctx_forward", "Forward", ""))
      .add(menu_item("vq_ctx_reload", "Reload", ""))
      .separator()
      .add(menu_item("vq_ctx_copy", "Copy", ""))
      .add(menu_item("vq_ctx_paste", "Paste", ""))
      .menu();
}

CommandResult vq_show_context_menu(platform::App& app, const platform::CommandCall&) {
  auto main = main_window(app);
  // Unlike require_main_window, a missing main window is reported here with its own text.
  if (!main) return CommandError{"webview not found"};
  auto menu = build_context_menu();
  if (!menu) return menu.error();
  if (auto shown = main->popup_menu(*menu); !shown) return shown.error();
  return platform::Json(nullptr);
}

}  // namespace shell
