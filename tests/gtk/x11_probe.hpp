#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gtk_test {

using XWindowId = unsigned long;

// What the X server and the window manager know of one top-level window,
// read over a connection of the test's own.
struct XWindowFacts {
  bool mapped = false;
  int x = 0, y = 0;  // the client area on the root window
  int width = 0, height = 0;
  std::optional<int> min_width, min_height, max_width, max_height;
  std::optional<unsigned long> motif_functions, motif_decorations;
  std::vector<std::string> net_wm_state;
  std::vector<std::string> allowed_actions;
  std::string title;
};

// The top-level client window whose _NET_WM_NAME or WM_NAME is `title`.
std::optional<XWindowId> find_window(const std::string& title);
std::optional<XWindowFacts> window_facts(XWindowId window);
// The window the window manager reports active.
std::optional<XWindowId> active_window();
// The X server's time now, in milliseconds, as its events carry it.
std::optional<std::uint32_t> server_time();
// The RGB of one pixel of the window's client area.
std::optional<std::uint32_t> pixel_at(XWindowId window, int x, int y);

// As a user would, through the window manager.
void request_maximize(XWindowId window);
void request_minimize(XWindowId window);
void move_resize(XWindowId window, int x, int y, int width, int height);

bool has(const std::vector<std::string>& atoms, const std::string& name);

}  // namespace gtk_test
