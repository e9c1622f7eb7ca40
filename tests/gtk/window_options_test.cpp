// Window options and window operations, read back from the X server and the
// window manager.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include "harness.hpp"
#include "helpers.hpp"
#include "platform/base/json.hpp"
#include "platform/gtk/main_thread.hpp"
#include "subprocess.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::PageLoadEvent;

// Bit 4 (value 16) of the functions word of _MOTIF_WM_HINTS, the maximize function, checked
// against facts->motif_functions below.
constexpr unsigned long MOTIF_FUNCTION_MAXIMIZE = 1ul << 4;
// The root window's size on the test display; the centring checks measure against its middle,
// (960, 540).
constexpr int SCREEN_WIDTH = 1920, SCREEN_HEIGHT = 1080;

// A window on a blank page, for tests that need only the window and not its content; tests below
// find its X window by the same string.
platform::WindowOptions blank_window(const std::string& label) {
  return page_window(label, "about:blank");
}

TEST(WindowOptions, HiddenWindowKeepsItsOptionsAndStaysHidden) {
  server().serve("/hidden.html", "text/html", "<p>hidden</p>");
  auto options = page_window("hidden", server().url("/hidden.html"));
  options.title = "Hidden — options";
  options.inner_size = {640, 480};
  options.min_inner_size = platform::LogicalSize{400, 300};
  options.max_inner_size = platform::LogicalSize{1000, 800};
  options.decorations = false;
  auto loads = PageLoads::record(options);
  auto window = build(options);

  // Found by the title set above, so the X window exists before it has ever been shown.
  auto id = wait_for_x_window("Hidden — options");
  ASSERT_TRUE(id);
  // Loading its page does not show it.
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, server().url("/hidden.html")));
  auto facts = window_facts(*id);
  ASSERT_TRUE(facts);
  EXPECT_FALSE(facts->mapped);
  // is_visible agrees with the server's map state while the window is still hidden.
  EXPECT_EQ(window.is_visible().value(), false);
  // decorations = false puts a decorations word of 0 in the Motif hints; window_facts fills this
  // field only when bit 1 of the hints' flags is set.
  EXPECT_EQ(facts->motif_decorations, 0ul);

  ASSERT_TRUE(window.show());
  // Waits for the server to report the window viewable before its hints and size are read.
  auto shown = wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; });
  ASSERT_TRUE(shown);
  // GTK hands its size hints to the window manager when it maps the window.
  EXPECT_EQ(shown->min_width, 400);
  EXPECT_EQ(shown->min_height, 300);
  EXPECT_EQ(shown->max_width, 1000);
  EXPECT_EQ(shown->max_height, 800);
  // width and height are the client window's own attributes, not the frame's, so they equal the
  // 640 x 480 inner size.
  EXPECT_EQ(shown->width, 640);
  EXPECT_EQ(shown->height, 480);
  EXPECT_EQ(window.is_visible().value(), true);

  ASSERT_TRUE(window.hide());
  // Hiding must unmap the X window, not only change what is_visible reports.
  EXPECT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return !f.mapped; }));
  EXPECT_EQ(window.is_visible().value(), false);
}

TEST(WindowOptions, FixedWindowCannotBeResizedOrMaximized) {
  auto options = blank_window("fixed");
  options.inner_size = {560, 360};
  options.resizable = false;
  options.maximizable = false;
  options.visible = true;
  auto window = build(options);
  auto id = wait_for_x_window("fixed");
  ASSERT_TRUE(id);
  auto facts = wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; });
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 560);
  EXPECT_EQ(facts->height, 360);
  // A window that cannot be resized has its min and max hints pinned to its own size, 560 x 360,
  // which is how the window manager learns that the size is fixed.
  EXPECT_EQ(facts->min_width, 560);
  EXPECT_EQ(facts->max_width, 560);
  EXPECT_EQ(facts->min_height, 360);
  EXPECT_EQ(facts->max_height, 360);
  ASSERT_TRUE(facts->motif_functions);
  // Bit 0 set: the other bits name the functions that are taken away.
  EXPECT_TRUE(*facts->motif_functions & 1);
  EXPECT_TRUE(*facts->motif_functions & MOTIF_FUNCTION_MAXIMIZE);
  // _NET_WM_ALLOWED_ACTIONS is set by the window manager, so this checks that the manager honoured
  // the hints.
  EXPECT_FALSE(has(facts->allowed_actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));

  // Both requests go through the window manager as a user's would, and both should be refused.
  request_maximize(*id);
  move_resize(*id, 0, 0, 900, 700);
  // The window manager answers both requests before a later one; a move of
  // our own marks the point where they have been handled.
  ASSERT_TRUE(window.center());
  // center() moves the 560-wide window to about x = (1920 - 560) / 2 = 680, so x > 100 shows that
  // the move has landed, and with it the two earlier requests.
  auto after = wait_for_facts(*id, [](const XWindowFacts& f) { return f.x > 100; });
  ASSERT_TRUE(after);
  EXPECT_FALSE(has(after->net_wm_state, "_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_EQ(after->width, 560);
  EXPECT_EQ(after->height, 360);
}

TEST(WindowOptions, ResizableWindowIsHeldWithinItsLimits) {
  auto options = blank_window("limits");
  options.min_inner_size = platform::LogicalSize{400, 300};
  options.max_inner_size = platform::LogicalSize{800, 600};
  options.visible = true;
  auto window = build(options);
  auto id = wait_for_x_window("limits");
  ASSERT_TRUE(id);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }));
  // Resizable, unlike the fixed window, so maximizing stays among the allowed actions.
  EXPECT_TRUE(has(window_facts(*id)->allowed_actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  // The window manager clamps a request of 1500 x 1000 to the max hints, 800 x 600; the next
  // request, 100 x 100, is clamped to the min hints, 400 x 300.
  move_resize(*id, 10, 10, 1500, 1000);
  EXPECT_TRUE(
      wait_for_facts(*id, [](const XWindowFacts& f) { return f.width == 800 && f.height == 600; }));
  move_resize(*id, 10, 10, 100, 100);
  EXPECT_TRUE(
      wait_for_facts(*id, [](const XWindowFacts& f) { return f.width == 400 && f.height == 300; }));
}

TEST(WindowOptions, CenteredWindowAndCenterAreInTheMiddleOfTheScreen) {
  auto options = blank_window("centred");
  options.inner_size = {400, 300};
  options.centered = true;
  options.visible = true;
  auto window = build(options);
  auto id = wait_for_x_window("centred");
  ASSERT_TRUE(id);
  // The centre of the client area, x + width / 2, must be within 12 pixels of 960 across and
  // within 40 of 540 down; for example, x = 760 for the 400-wide client gives 760 + 200 = 960.
  auto near_middle = [](const XWindowFacts& f) {
    // The frame of the window manager shifts the client by its title bar.
    return f.mapped && std::abs(f.x + f.width / 2 - SCREEN_WIDTH / 2) <= 12 &&
           std::abs(f.y + f.height / 2 - SCREEN_HEIGHT / 2) <= 40;
  };
  EXPECT_TRUE(wait_for_facts(*id, near_middle));

  // Moved to the top-left corner first so that center() has something to undo; the bounds of 50
  // and 80 leave room for the frame.
  move_resize(*id, 0, 0, 400, 300);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.x < 50 && f.y < 80; }));
  ASSERT_TRUE(window.center());
  EXPECT_TRUE(wait_for_facts(*id, near_middle));
}

TEST(WindowOptions, BackgroundColourShowsBehindAnEmptyPage) {
  auto options = blank_window("background");
  options.inner_size = {300, 200};
  // Rgba{10, 15, 30, 255} is the 24-bit RGB 0x0a0f1e that pixel_at returns; the alpha of 255 makes
  // it opaque.
  options.background = platform::Rgba{10, 15, 30, 255};
  options.visible = true;
  auto loads = PageLoads::record(options);
  build(options);
  auto id = wait_for_x_window("background");
  ASSERT_TRUE(id);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }));
  // The pixel is read only after the blank page has finished loading, so the colour seen is what
  // shows behind an empty page.
  ASSERT_TRUE(loads->wait_for(PageLoadEvent::finished, "about:blank"));
  // wait_until keeps sampling the centre pixel (150, 100) of the 300 x 200 client; on failure the
  // last value is printed in hex.
  EXPECT_TRUE(wait_until([&] { return pixel_at(*id, 150, 100) == 0x0a0f1eu; }))
      << std::hex << pixel_at(*id, 150, 100).value_or(0);
}

TEST(WindowGeometry, OuterGeometryAndMonitorsMatchTheServer) {
  auto options = blank_window("geometry");
  options.inner_size = {300, 200};
  options.visible = true;
  auto window = build(options);
  auto id = wait_for_x_window("geometry");
  ASSERT_TRUE(id);
  auto facts = wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; });
  ASSERT_TRUE(facts);
  // GTK learns its frame from the window manager a moment after mapping.
  wait_until([&] { return window.outer_size().value().height > facts->height; }, 5s);
  auto report = geometry_report(window, *facts);
  // position and size come as [x, y] and [width, height] arrays of the outer rectangle.
  const auto& position = report["position"];
  const auto& size = report["size"];
  // The outer rectangle holds the client area.
  EXPECT_LE(position[0].get<int>(), facts->x);
  EXPECT_LE(position[1].get<int>(), facts->y);
  EXPECT_GE(position[0].get<int>() + size[0].get<int>(), facts->x + facts->width);
  EXPECT_GE(position[1].get<int>() + size[1].get<int>(), facts->y + facts->height);
  // A single monitor covering the whole 1920 x 1080 root.
  EXPECT_EQ(report["monitors"], platform::Json::parse("[[0,0,1920,1080]]"));
}

TEST(WindowGeometry, ReadsArePhysicalPixelsOnAScaledDisplay) {
  // Runs this test binary again as the geometry helper with GDK_SCALE=2 in its environment, so the
  // scale applies from GTK's start in a fresh process.
  auto finished = run_self({{"--helper=geometry"}, {{"GDK_SCALE", "2"}}, {}}, 60s);
  ASSERT_EQ(finished.status, 0) << finished.err;
  // Only the first line of the helper's output is parsed as the JSON report.
  auto report = platform::Json::parse(finished.out.substr(0, finished.out.find('\n')));
  // 300 x 200 logical pixels are 600 x 400 on the server.
  EXPECT_EQ(report["client"][2], 600);
  EXPECT_EQ(report["client"][3], 400);
  EXPECT_GE(report["size"][0].get<int>(), 600);
  EXPECT_GE(report["size"][1].get<int>(), 400);
  EXPECT_LE(report["position"][0].get<int>(), report["client"][0].get<int>());
  // The monitor list is in physical pixels as well, so it is still 1920 x 1080 at scale 2.
  EXPECT_EQ(report["monitors"], platform::Json::parse("[[0,0,1920,1080]]"));
}

TEST(WindowOperations, SetFocusActivatesTheWindow) {
  auto first = blank_window("focus-a");
  first.visible = true;
  auto second = blank_window("focus-b");
  second.visible = true;
  auto a = build(first);
  auto b = build(second);
  auto a_id = wait_for_x_window("focus-a");
  auto b_id = wait_for_x_window("focus-b");
  ASSERT_TRUE(a_id && b_id);
  ASSERT_TRUE(wait_for_facts(*a_id, [](const XWindowFacts& f) { return f.mapped; }));
  ASSERT_TRUE(wait_for_facts(*b_id, [](const XWindowFacts& f) { return f.mapped; }));
  // Focus goes to a and then to b, so each check needs a change by the window manager rather than
  // finding a window that was already active.
  ASSERT_TRUE(a.set_focus());
  EXPECT_TRUE(wait_until([&] { return active_window() == a_id; }));
  ASSERT_TRUE(b.set_focus());
  EXPECT_TRUE(wait_until([&] { return active_window() == b_id; }));
}

TEST(WindowOperations, UnminimizeBringsAMinimizedWindowBack) {
  auto options = blank_window("minimized");
  options.visible = true;
  auto window = build(options);
  auto id = wait_for_x_window("minimized");
  ASSERT_TRUE(id);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }));
  // Iconifying goes through the window manager, which unmaps the window and adds
  // _NET_WM_STATE_HIDDEN; unminimize must undo both.
  request_minimize(*id);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) {
    return !f.mapped && has(f.net_wm_state, "_NET_WM_STATE_HIDDEN");
  }));
  ASSERT_TRUE(window.unminimize());
  EXPECT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) {
    return f.mapped && !has(f.net_wm_state, "_NET_WM_STATE_HIDDEN");
  }));
}

TEST(WindowOperations, CloseAndDestroyEndTheWindowAndItsLabel) {
  // close() and destroy() go through the same checks; a fresh unique label each round keeps the
  // first round's window from matching in the second.
  for (bool use_close : {true, false}) {
    SCOPED_TRACE(use_close ? "close" : "destroy");
    const std::string label = unique_name("ending");
    auto options = blank_window(label);
    options.visible = true;
    auto window = build(options);
    auto id = wait_for_x_window(label);
    ASSERT_TRUE(id);
    ASSERT_TRUE(app().get_window(label));
    ASSERT_TRUE(use_close ? window.close() : window.destroy());
    // The window must leave both the app's lookup by label and the X server.
    EXPECT_TRUE(wait_until([&] { return !app().get_window(label); }));
    EXPECT_TRUE(wait_until([&] { return !find_window(label); }));
    // The handle outlives the window; its calls fail instead of crashing.
    EXPECT_FALSE(window.show());
    EXPECT_FALSE(window.url());
    EXPECT_FALSE(window.outer_size());
    // The label is free again.
    EXPECT_TRUE(app().build_window(blank_window(label)));
  }
}

TEST(WindowOperations, ThemeFollowsTheDesktopPreference) {
  auto window = build(blank_window("theme"));
  EXPECT_EQ(window.theme().value(), platform::Theme::light);
  auto prefer_dark = [](gboolean dark) {
    // The settings are changed on the GTK main thread, and the call waits until that is done so
    // that theme() reads the new value.
    platform::gtk::run_on_main_and_wait([dark] {
      g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    });
  };
  prefer_dark(TRUE);
  EXPECT_EQ(window.theme().value(), platform::Theme::dark);
  prefer_dark(FALSE);
  EXPECT_EQ(window.theme().value(), platform::Theme::light);

  // GTK_THEME is read when GTK starts, so the forced dark theme is checked in a fresh helper
  // process whose output must contain "dark" in quotes.
  auto forced = run_self({{"--helper=theme"}, {{"GTK_THEME", "Adwaita:dark"}}, {}}, 60s);
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.out.find("\"dark\""), std::string::npos) << forced.out;
}

}  // namespace
}  // namespace gtk_test
