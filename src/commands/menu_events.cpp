/*
 * Maps menu item ids, from both the menu bar and the context menu, to actions on the main window.
 * A constant table pairs each id with a plain function pointer. The handler looks the main window
 * up once and runs the first entry whose id matches. Most actions run a fixed script in the page;
 * others print, zoom, open the shortcut window or toggle developer tools. Every result is
 * discarded.
 */
#include "commands/menu_events.hpp"

#include <array>
#include <string_view>

#include "commands/shortcuts_window.hpp"
#include "windows/main_window.hpp"
#include "windows/one_line_scripts.hpp"
#include "zoom/zoom_level.hpp"

namespace shell {
namespace {

using Action = void (*)(platform::App& app, const platform::Window& main);

// The script is a template argument, so each instantiation is an ordinary function that fits the
// Action pointer without capturing anything.
template <const char* script>
void run_script(platform::App&, const platform::Window& main) {
  (void)main.eval(script);
}

struct MenuAction {
  std::string_view id;
  Action run;
};

// Several ids share one action: the context menu's back, forward and reload run the same scripts
// as the menu bar's, and force reload is a plain reload here. The lambdas capture nothing, so they
// convert to Action. Zoom steps by 0.1 from the current level: from 1.0, zoom in asks for 1.1 and
// zoom out for 0.9, while reset asks for 1.0.
constexpr std::array MENU_ACTIONS = {
    MenuAction{"vq_ctx_back", run_script<BACK_SCRIPT>},
    MenuAction{"vq_ctx_forward", run_script<FORWARD_SCRIPT>},
    MenuAction{"vq_ctx_reload", run_script<RELOAD_SCRIPT>},
    MenuAction{"vq_ctx_copy", run_script<COPY_SCRIPT>},
    MenuAction{"vq_ctx_paste", run_script<PASTE_SCRIPT>},
    MenuAction{"vq_print",
               [](platform::App&, const platform::Window& main) { (void)main.print(); }},
    MenuAction{"vq_reload", run_script<RELOAD_SCRIPT>},
    MenuAction{"vq_force_reload", run_script<RELOAD_SCRIPT>},
    MenuAction{"vq_zoom_in",
               [](platform::App& app, const platform::Window&) {
                 (void)apply_zoom(app, current_zoom(app) + 0.1);
               }},
    MenuAction{"vq_zoom_out",
               [](platform::App& app, const platform::Window&) {
                 (void)apply_zoom(app, current_zoom(app) - 0.1);
               }},
    MenuAction{"vq_zoom_reset",
               [](platform::App& app, const platform::Window&) { (void)apply_zoom(app, 1.0); }},
    MenuAction{"vq_back", run_script<BACK_SCRIPT>},
    MenuAction{"vq_forward", run_script<FORWARD_SCRIPT>},
    MenuAction{"vq_home", [](platform::App&,
                             const platform::Window& main) { (void)main.eval(home_script()); }},
    MenuAction{"vq_shortcuts",
               [](platform::App& app, const platform::Window&) { menu_open_shortcuts(app); }},
    MenuAction{"vq_clear_cache",
               [](platform::App&, const platform::Window& main) {
                 (void)main.eval(std::string(CLEAR_CACHE_GUARD_SCRIPT));
               }},
    MenuAction{"vq_devtools",
               [](platform::App&, const platform::Window& main) { (void)main.toggle_devtools(); }},
};

}  // namespace

// Without a main window no action runs, not even the zoom actions that ignore the window argument.
void handle_menu_event(platform::AppHandle app, const std::string& id) {
  auto main = main_window(*app);
  if (!main) return;
  for (const auto& action : MENU_ACTIONS)
    if (action.id == id) return action.run(*app, *main);
}

// The result of opening the window is dropped, so this fits the void shape the menu actions need.
void menu_open_shortcuts(platform::App& app) { (void)open_shortcuts_window(app); }

}  // namespace shell
