/*
 * Builds the application's menu bar from seven submenus and sets it on the App. Each builder
 * chains MenuEntries: add takes a Result from menu_item, ready_made or another builder, separator
 * inserts a divider, and submenu or menu closes the chain into a titled Submenu or the top-level
 * Menu. build_app_menu_entries checks the first four submenus itself and returns the first error
 * found. build_app_menu calls set_menu only after the whole tree has been built.
 */
#include "commands/app_menu.hpp"

#include "commands/menu_entries.hpp"

namespace shell {
namespace {

using Kind = platform::PredefinedKind;

// Title of the first submenu of the menu bar.
constexpr char APP_MENU_TITLE[] = "Quorvanta E-Invoice";
// Passed as the about item's own label, while the other ready-made items are built without one.
constexpr char ABOUT_LABEL[] = "About Quorvanta E-Invoice";

// A platform-provided item of the given kind, built with no label argument.
platform::Result<platform::PredefinedItem> ready_made(Kind kind) {
  return platform::make_predefined_item(kind);
}

}  // namespace

platform::Result<platform::MenuItem> menu_item(std::string id, std::string label,
                                               std::string accelerator) {
  // The true argument makes every item built here enabled; an empty accelerator, as for the cache
  // item, is still passed through.
  return platform::make_menu_item(std::move(id), std::move(label), true, std::move(accelerator));
}

platform::Result<platform::Submenu> build_navigation_menu() {
  return MenuEntries()
      .add(menu_item("vq_back", "Back", "CmdOrCtrl+["))
      .add(menu_item("vq_forward", "Forward", "CmdOrCtrl+]"))
      .separator()
      .add(menu_item("vq_home", "Home", "Alt+Home"))
      .submenu("Navigation");
}

platform::Result<platform::Submenu> build_window_menu() {
  return MenuEntries()
      .add(ready_made(Kind::minimize))
      .add(ready_made(Kind::maximize))
      .separator()
      .add(ready_made(Kind::close_window))
      .submenu("Window");
}

platform::Result<platform::Submenu> build_help_menu() {
  return MenuEntries()
      .add(menu_item("vq_shortcuts", "Keyboard Shortcuts", "CmdOrCtrl+/"))
      .add(menu_item("vq_clear_cache", "Clear Cache & Reload", ""))
      .separator()
      .add(menu_item("vq_devtools", "Toggle Developer Tools", "CmdOrCtrl+Alt+I"))
      .submenu("Help");
}

platform::Result<platform::Menu> build_app_menu_entries() {
  auto app_submenu = MenuEntries()
                         .add(platform::make_predefined_item(Kind::about, ABOUT_LABEL))
                         .separator()
                         .add(ready_made(Kind::services))
                         .separator()
                         .add(ready_made(Kind::hide))
                         .add(ready_made(Kind::hide_others))
                         .add(ready_made(Kind::show_all))
                         .separator()
                         .add(ready_made(Kind::quit))
                         .submenu(APP_MENU_TITLE);
  // These early returns stop at the first failure in the order app, File, Edit, View, and skip
  // building the later submenus.
  if (!app_submenu) return app_submenu.error();
  auto file = MenuEntries()
                  .add(menu_item("vq_print", "Print\u2026", "CmdOrCtrl+P"))
                  .separator()
                  .add(ready_made(Kind::close_window))
                  .submenu("File");
  if (!file) return file.error();
  auto edit = MenuEntries()
                  .add(ready_made(Kind::undo))
                  .add(ready_made(Kind::redo))
                  .separator()
                  .add(ready_made(Kind::cut))
                  .add(ready_made(Kind::copy))
                  .add(ready_made(Kind::paste))
                  .add(ready_made(Kind::select_all))
                  .submenu("Edit");
  if (!edit) return edit.error();
  auto view = MenuEntries()
                  .add(menu_item("vq_reload", "Reload", "CmdOrCtrl+R"))
                  .add(menu_item("vq_force_reload", "Force Reload", "CmdOrCtrl+Shift+R"))
                  .separator()
                  .add(menu_item("vq_zoom_in", "Zoom In", "CmdOrCtrl+="))
                  .add(menu_item("vq_zoom_out", "Zoom Out", "CmdOrCtrl+-"))
                  .add(menu_item("vq_zoom_reset", "Actual Size", "CmdOrCtrl+0"))
                  .separator()
                  .add(ready_made(Kind::fullscreen))
                  .submenu("View");
  if (!view) return view.error();
  // The order of the add calls is the order of the submenus in the bar. The three builder Results
  // go into add unchecked here, so any error they carry is left to MenuEntries.
  return MenuEntries()
      .add(std::move(app_submenu))
      .add(std::move(file))
      .add(std::move(edit))
      .add(std::move(view))
      .add(build_navigation_menu())
      .add(build_window_menu())
      .add(build_help_menu())
      .menu();
}

platform::Result<void> build_app_menu(platform::App& app) {
  auto menu = build_app_menu_entries();
  if (!menu) return menu.error();
  // std::move(menu).value() hands the built Menu to set_menu, and set_menu's Result becomes the
  // hook's result.
  return app.set_menu(std::move(menu).value());
}

}  // namespace shell
