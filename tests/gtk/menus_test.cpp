// The shell's menu bar and context menu on the real backend: what GTK shows,
// the keys that reach the menu handler from any window, popups at the
// pointer, the ready-made items and the developer tools.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>

#include "commands/app_menu.hpp"
#include "commands/context_menu.hpp"
#include "harness.hpp"
#include "platform/gtk/main_thread.hpp"
#include "tests/common/loopback.hpp"
#include "widgets.hpp"

namespace gtk_test {
namespace {

using platform::gtk::run_on_main_and_wait;

void xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void collect_menu_bars(GtkWidget* widget, gpointer data) {
  if (GTK_IS_MENU_BAR(widget))
    static_cast<std::vector<GtkWidget*>*>(data)->push_back(widget);
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), collect_menu_bars, data);
}

std::vector<GtkWidget*> menu_bars_of(GtkWindow* window) {
  std::vector<GtkWidget*> bars;
  gtk_container_forall(GTK_CONTAINER(window), collect_menu_bars, &bars);
  return bars;
}

// "Label" or "Label\tAccel" for every item of a menu shell; separators
// as "-".
std::vector<std::string> shown_items(GtkWidget* shell) {
  std::vector<std::string> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l; l = l->next) {
    GtkWidget* child = GTK_WIDGET(l->data);
    if (!gtk_widget_get_visible(child)) continue;
    if (GTK_IS_SEPARATOR_MENU_ITEM(child)) {
      items.push_back("-");
      continue;
    }
    std::string text = gtk_menu_item_get_label(GTK_MENU_ITEM(child));
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(child));
    guint key = 0;
    GdkModifierType mods{};
    if (label && GTK_IS_ACCEL_LABEL(label))
      gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &mods);
    if (key) {
      char* accel = gtk_accelerator_get_label(key, mods);
      text += std::string("\t") + accel;
      g_free(accel);
    }
    if (!gtk_widget_get_sensitive(child)) text += " (greyed)";
    items.push_back(text);
  }
  g_list_free(children);
  return items;
}

// The popup menus that show, as their items.
std::vector<std::vector<std::string>> open_popups() {
  std::vector<std::vector<std::string>> popups;
  run_on_main_and_wait([&] {
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
      if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && child && GTK_IS_MENU(child))
        popups.push_back(shown_items(child));
    }
    g_list_free(all);
  });
  return popups;
}

platform::WindowOptions shown(const std::string& label, bool menu_bar) {
  auto options = page_window(label, "about:blank");
  options.visible = true;
  options.menu_bar = menu_bar;
  return options;
}

// Shown and holding the keyboard.
bool wait_focused(const std::string& title) {
  auto id = wait_for_x_window(title);
  if (!id) return false;
  if (!wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; })) return false;
  xdotool("windowactivate --sync " + std::to_string(*id));
  return wait_until([&] { return active_window() == id; });
}

// Presses `keys` and returns the ids that the menu handler got meanwhile.
std::vector<std::string> ids_after(const std::string& keys, std::size_t expected = 1) {
  const std::size_t before = menu_events().size();
  xdotool("key --clearmodifiers " + keys);
  wait_until([&] { return menu_events().size() >= before + expected; }, 10s);
  std::vector<std::string> ids;
  auto events = menu_events();
  for (std::size_t i = before; i < events.size(); ++i) {
    EXPECT_EQ(events[i].thread, main_thread()) << events[i].id;
    ids.push_back(events[i].id);
  }
  return ids;
}

void set_shell_menu() {
  auto menu = shell::build_app_menu_entries();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(app().set_menu(std::move(menu).value()));
}

const std::pair<const char*, const char*> OWN_KEYS[] = {
    {"ctrl+p", "vq_print"},
    {"ctrl+r", "vq_reload"},
    {"ctrl+shift+r", "vq_force_reload"},
    {"ctrl+equal", "vq_zoom_in"},
    {"ctrl+minus", "vq_zoom_out"},
    {"ctrl+0", "vq_zoom_reset"},
    {"ctrl+bracketleft", "vq_back"},
    {"ctrl+bracketright", "vq_forward"},
    {"alt+Home", "vq_home"},
    {"ctrl+slash", "vq_shortcuts"},
    {"ctrl+alt+i", "vq_devtools"},
};

TEST(Menus, TheMenuBarShowsSevenTitlesAndTheAcceleratorLabels) {
  set_shell_menu();
  const std::string title = unique_name("menu-bar");
  auto window = build(shown(title, true));
  const std::string other = unique_name("no-menu-bar");
  auto second = build(shown(other, false));
  ASSERT_TRUE(wait_focused(title));

  std::vector<std::string> titles;
  std::map<std::string, std::vector<std::string>> submenus;
  std::size_t bars_elsewhere = 0;
  run_on_main_and_wait([&] {
    auto bars = menu_bars_of(gtk_window_titled(title));
    bars_elsewhere = menu_bars_of(gtk_window_titled(other)).size();
    if (bars.size() != 1) return;
    titles = shown_items(bars[0]);
    GList* children = gtk_container_get_children(GTK_CONTAINER(bars[0]));
    for (GList* l = children; l; l = l->next)
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(l->data)))
        submenus[gtk_menu_item_get_label(GTK_MENU_ITEM(l->data))] = shown_items(sub);
    g_list_free(children);
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"Quorvanta E-Invoice", "File", "Edit", "View",
                                              "Navigation", "Window", "Help"}));
  EXPECT_EQ(bars_elsewhere, 0u);
  // Services, Hide Others and Show All do not exist here: left out, the
  // order of the rest kept.
  EXPECT_EQ(
      submenus["Quorvanta E-Invoice"],
      (std::vector<std::string>{"About Quorvanta E-Invoice", "-", "_Hide", "-", "_Quit\tCtrl+Q"}));
  EXPECT_EQ(submenus["File"],
            (std::vector<std::string>{"Print\u2026\tCtrl+P", "-", "_Close Window\tCtrl+W"}));
  EXPECT_EQ(submenus["Edit"],
            (std::vector<std::string>{"_Undo\tCtrl+Z", "_Redo\tShift+Ctrl+Z", "-", "Cu_t\tCtrl+X",
                                      "_Copy\tCtrl+C", "_Paste\tCtrl+V", "Select _All\tCtrl+A"}));
  EXPECT_EQ(submenus["View"],
            (std::vector<std::string>{"Reload\tCtrl+R", "Force Reload\tShift+Ctrl+R", "-",
                                      "Zoom In\tCtrl+=", "Zoom Out\tCtrl+-", "Actual Size\tCtrl+0",
                                      "-", "_Full Screen\tF11"}));
  EXPECT_EQ(submenus["Navigation"],
            (std::vector<std::string>{"Back\tCtrl+[", "Forward\tCtrl+]", "-", "Home\tAlt+Home"}));
  EXPECT_EQ(submenus["Window"],
            (std::vector<std::string>{"Mi_nimize", "Ma_ximize", "-", "_Close Window\tCtrl+W"}));
  EXPECT_EQ(submenus["Help"],
            (std::vector<std::string>{"Keyboard Shortcuts\tCtrl+/", "Clear Cache & Reload", "-",
                                      "Toggle Developer Tools\tCtrl+Alt+I"}));
  (void)window.destroy();
  (void)second.destroy();
}

TEST(Menus, EachOwnAcceleratorSendsExactlyItsIdFromEveryWindow) {
  set_shell_menu();
  const std::string title = unique_name("keys-main");
  auto window = build(shown(title, true));
  ASSERT_TRUE(wait_focused(title));
  for (const auto& [keys, id] : OWN_KEYS)
    EXPECT_EQ(ids_after(keys), std::vector<std::string>{id})
        << keys << " in the window with the bar";

  const std::string other = unique_name("keys-second");
  auto second = build(shown(other, false));
  ASSERT_TRUE(wait_focused(other));
  for (const auto& [keys, id] : OWN_KEYS)
    EXPECT_EQ(ids_after(keys), std::vector<std::string>{id}) << keys << " in a second window";
  (void)window.destroy();
  (void)second.destroy();
}

TEST(Menus, ANewMenuTakesTheAcceleratorsOfTheOldOneAlong) {
  set_shell_menu();
  auto only = platform::make_menu({*platform::make_submenu(
      "Only", {*platform::make_menu_item("only_item", "Only", true, "CmdOrCtrl+Shift+K")})});
  ASSERT_TRUE(only);
  ASSERT_TRUE(app().set_menu(*only));
  const std::string title = unique_name("replaced");
  auto window = build(shown(title, true));
  ASSERT_TRUE(wait_focused(title));
  EXPECT_EQ(ids_after("ctrl+shift+k"), std::vector<std::string>{"only_item"});
  // Ctrl+R belonged to the menu before: nothing arrives, and the key after
  // it is the next event.
  EXPECT_EQ(ids_after("ctrl+r ctrl+shift+k"), std::vector<std::string>{"only_item"});
  (void)window.destroy();
}

TEST(Menus, ADisabledItemIsGreyedAndSendsNothing) {
  auto menu = platform::make_menu({*platform::make_submenu(
      "Things", {*platform::make_menu_item("off", "Off_Label", false, "CmdOrCtrl+K"),
                 *platform::make_menu_item("on", "On", true, "CmdOrCtrl+J")})});
  ASSERT_TRUE(menu);
  ASSERT_TRUE(app().set_menu(*menu));
  const std::string title = unique_name("disabled");
  auto window = build(shown(title, true));
  ASSERT_TRUE(wait_focused(title));
  std::vector<std::string> items;
  run_on_main_and_wait([&] {
    auto bars = menu_bars_of(gtk_window_titled(title));
    GList* children = gtk_container_get_children(GTK_CONTAINER(bars.at(0)));
    items = shown_items(gtk_menu_item_get_submenu(GTK_MENU_ITEM(children->data)));
    g_list_free(children);
  });
  // The label's underscore is its own, not a mnemonic.
  EXPECT_EQ(items, (std::vector<std::string>{"Off__Label\tCtrl+K (greyed)", "On\tCtrl+J"}));
  EXPECT_EQ(ids_after("ctrl+k ctrl+j"), std::vector<std::string>{"on"});
  (void)window.destroy();
}

struct PopupFixture : ::testing::Test {
  void SetUp() override {
    window = build(shown(title, false));
    ASSERT_TRUE(wait_focused(title));
    auto id = find_window(title);
    auto facts = window_facts(*id);
    xdotool("mousemove " + std::to_string(facts->x + 100) + " " + std::to_string(facts->y + 100));
  }
  void TearDown() override { (void)window->destroy(); }

  platform::Result<void> pop_up() { return window->popup_menu(*shell::build_context_menu()); }

  const std::string title = unique_name("popup");
  std::optional<platform::Window> window;
};

const std::vector<std::string> CONTEXT_ITEMS = {"Back", "Forward", "Reload", "-", "Copy", "Paste"};

TEST_F(PopupFixture, EscapeClosesItWithoutAnEvent) {
  ASSERT_TRUE(pop_up());
  // Shown by the time the call returns.
  EXPECT_EQ(open_popups(), std::vector<std::vector<std::string>>{CONTEXT_ITEMS});
  const std::size_t before = menu_events().size();
  xdotool("key Escape");
  EXPECT_TRUE(wait_until([] { return open_popups().empty(); }));
  // An item chosen later is the next event: Escape sent none.
  ASSERT_TRUE(pop_up());
  xdotool("key Down Return");
  ASSERT_TRUE(wait_until([&] { return menu_events().size() > before; }));
  auto events = menu_events();
  EXPECT_EQ(events[before].id, "vq_ctx_back");
  EXPECT_EQ(events[before].thread, main_thread());
  EXPECT_EQ(events.size(), before + 1);
}

TEST_F(PopupFixture, APopupWhileAnotherShowsReplacesIt) {
  ASSERT_TRUE(pop_up());
  ASSERT_TRUE(pop_up());
  EXPECT_EQ(open_popups().size(), 1u);
  const std::size_t before = menu_events().size();
  xdotool("key Down Down Down Return");
  ASSERT_TRUE(wait_until([&] { return menu_events().size() > before; }));
  EXPECT_EQ(menu_events()[before].id, "vq_ctx_reload");
  EXPECT_TRUE(wait_until([] { return open_popups().empty(); }));
}

TEST_F(PopupFixture, QuickCallsFromWorkersEachSettle) {
  std::vector<std::thread> callers;
  std::atomic<int> shown{0};
  for (int i = 0; i < 4; ++i)
    callers.emplace_back([&] {
      if (pop_up()) ++shown;
    });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(shown.load(), 4);
  EXPECT_EQ(open_popups().size(), 1u);
  xdotool("key Escape");
  EXPECT_TRUE(wait_until([] { return open_popups().empty(); }));
}

TEST_F(PopupFixture, AWindowDestroyedWithItsPopupOpenTakesItAlong) {
  ASSERT_TRUE(pop_up());
  ASSERT_TRUE(window->destroy());
  EXPECT_TRUE(wait_until([] { return open_popups().empty(); }));
  auto again = pop_up();
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message.find("has been destroyed"), std::string::npos);
}

// A page that asks for its context menu on a right click, as the shell's
// page script does.
constexpr char CONTEXT_MENU_PAGE[] = R"html(<!DOCTYPE html>
<body style="margin: 0; height: 100vh">
<script>
addEventListener('contextmenu', (event) => {
  event.preventDefault();
  __DESKTOP__.core.invoke('test.report', { context_menu: true });
});
__DESKTOP__.core.invoke('test.report', { loaded: true });
</script>)html";

TEST(Menus, TheRightClicksReleaseLeavesUpTheMenuItsPageAskedFor) {
  server().serve("/context-menu.html", "text/html", CONTEXT_MENU_PAGE);
  auto options = page_window(unique_name("right-click"), server().url("/context-menu.html"));
  options.visible = true;
  auto window = build(options);
  ASSERT_TRUE(wait_for_report(options.label, "loaded"));
  ASSERT_TRUE(wait_focused(options.title));
  auto facts = window_facts(*find_window(options.title));
  xdotool("mousemove " + std::to_string(facts->x + 100) + " " + std::to_string(facts->y + 100));

  // The events carry times of their own, so the release comes well inside
  // GTK's half second after the press however long the machine takes
  // between them.
  auto now = server_time();
  ASSERT_TRUE(now);
  const guint32 pressed_at = *now;
  right_button(options.title, GDK_BUTTON_PRESS, pressed_at);
  // The page hears the right click on its press and asks while the button
  // is still down.
  ASSERT_TRUE(wait_for_report(options.label, "context_menu"));
  ASSERT_TRUE(window.popup_menu(*shell::build_context_menu()));
  right_button(options.title, GDK_BUTTON_RELEASE, pressed_at + 100);
  EXPECT_EQ(open_popups(), std::vector<std::vector<std::string>>{CONTEXT_ITEMS});

  // A click of its own afterwards, beside the menu, still closes it.
  xdotool("click 1");
  EXPECT_TRUE(wait_until([] { return open_popups().empty(); }));
  (void)window.destroy();
}

TEST(Menus, NoPopupOverAHiddenWindow) {
  auto window = build(page_window(unique_name("hidden-popup"), "about:blank"));
  auto shown = window.popup_menu(*shell::build_context_menu());
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message, "a menu cannot pop up over a window that is not shown");
  (void)window.destroy();
}

// A page with two fields, reporting the second one's value as it changes.
constexpr char FIELDS_PAGE[] = R"html(<!DOCTYPE html>
<input id="from" value="INV-2026-0042" autofocus>
<input id="to" onfocus="__DESKTOP__.core.invoke('test.report', { to_focused: true })"
       oninput="__DESKTOP__.core.invoke('test.report', { pasted: this.value })">
)html";

// What the desktop's clipboard holds as text.
std::string clipboard_text() {
  std::string text;
  run_on_main_and_wait([&] {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (gchar* held = gtk_clipboard_wait_for_text(clipboard)) {
      text = held;
      g_free(held);
    }
  });
  return text;
}

TEST(Menus, CopyAndPasteKeysActOnTheFocusedFieldThroughTheWebView) {
  set_shell_menu();
  server().serve("/fields.html", "text/html", FIELDS_PAGE);
  const std::string title = unique_name("fields");
  auto options = shown(title, true);
  options.content = platform::WebContent::external(server().url("/fields.html"));
  auto loads = PageLoads::record(options);
  auto window = build(options);
  ASSERT_TRUE(loads->wait_for(platform::PageLoadEvent::finished, server().url("/fields.html")));
  ASSERT_TRUE(wait_focused(title));
  ASSERT_TRUE(window.eval("document.getElementById('from').focus()"));
  // Step by step, each step's effect awaited: a busy machine may take its
  // time with any of them, but not change their order.
  xdotool("key --clearmodifiers ctrl+a ctrl+c");
  ASSERT_TRUE(wait_until([] { return clipboard_text() == "INV-2026-0042"; }));
  xdotool("key --clearmodifiers Tab");
  ASSERT_TRUE(wait_for_report(title, "to_focused"));
  xdotool("key --clearmodifiers ctrl+v");
  auto report = wait_for_report(title, "pasted");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->args["pasted"], "INV-2026-0042");
  (void)window.destroy();
}

TEST(Menus, CloseWindowAsksTheFrontmostWindowToClose) {
  set_shell_menu();
  const std::string title = unique_name("close-me");
  auto window = build(shown(title, true));
  std::atomic<int> requests{0};
  window.on_window_event([&, window](const platform::WindowEvent& event) {
    if (const auto* close = std::get_if<platform::CloseRequested>(&event)) {
      ++requests;
      close->prevent_close();
      (void)window.hide();
    }
  });
  ASSERT_TRUE(wait_focused(title));
  xdotool("key --clearmodifiers ctrl+w");
  EXPECT_TRUE(wait_until([&] { return requests.load() == 1; }));
  EXPECT_TRUE(wait_until([&] { return window.is_visible() && !*window.is_visible(); }));
  (void)window.destroy();
}

// As choosing a ready-made item does; main thread.
void choose_ready_made(const char* action) {
  run_on_main_and_wait([&] {
    g_action_group_activate_action(G_ACTION_GROUP(g_application_get_default()), action, nullptr);
  });
}

TEST(Menus, ReadyMadeWindowItemsActOnTheFrontmostWindow) {
  set_shell_menu();
  const std::string behind = unique_name("behind");
  auto back = build(shown(behind, false));
  ASSERT_TRUE(wait_focused(behind));
  const std::string title = unique_name("front");
  auto front = build(shown(title, true));
  ASSERT_TRUE(wait_focused(title));
  auto front_id = *find_window(title);
  auto back_id = *find_window(behind);
  // The toggles read GTK's own view of the window, which follows the window
  // manager's only once the main loop has read its property change: a second
  // toggle waits for both, as a second click would come after that change.
  auto state_is = [&](const char* atom, GdkWindowState flag, bool set) {
    return wait_for_facts(front_id,
                          [&](const XWindowFacts& f) { return has(f.net_wm_state, atom) == set; })
               .has_value() &&
           wait_until([&] {
             bool now = false;
             run_on_main_and_wait([&] {
               GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(gtk_window_titled(title)));
               now = surface && (gdk_window_get_state(surface) & flag);
             });
             return now == set;
           });
  };

  choose_ready_made("fullscreen");
  EXPECT_TRUE(state_is("_NET_WM_STATE_FULLSCREEN", GDK_WINDOW_STATE_FULLSCREEN, true));
  choose_ready_made("fullscreen");
  EXPECT_TRUE(state_is("_NET_WM_STATE_FULLSCREEN", GDK_WINDOW_STATE_FULLSCREEN, false));
  choose_ready_made("maximize");
  EXPECT_TRUE(state_is("_NET_WM_STATE_MAXIMIZED_VERT", GDK_WINDOW_STATE_MAXIMIZED, true));
  choose_ready_made("maximize");
  EXPECT_TRUE(state_is("_NET_WM_STATE_MAXIMIZED_VERT", GDK_WINDOW_STATE_MAXIMIZED, false));
  EXPECT_FALSE(has(window_facts(back_id)->net_wm_state, "_NET_WM_STATE_MAXIMIZED_VERT"));
  choose_ready_made("minimize");
  EXPECT_TRUE(state_is("_NET_WM_STATE_HIDDEN", GDK_WINDOW_STATE_ICONIFIED, true));
  EXPECT_FALSE(has(window_facts(back_id)->net_wm_state, "_NET_WM_STATE_HIDDEN"));

  // Hide takes every window of the application away.
  choose_ready_made("hide");
  EXPECT_TRUE(wait_until([&] { return !*front.is_visible() && !*back.is_visible(); }));
  (void)front.destroy();
  (void)back.destroy();
}

TEST(Menus, AboutShowsTheStandardDialogWithTheApplicationsName) {
  set_shell_menu();
  const std::string title = unique_name("about-owner");
  auto window = build(shown(title, true));
  ASSERT_TRUE(wait_focused(title));
  choose_ready_made("about");
  auto dialog = wait_for_x_window("About gtk backend tests");
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(wait_for_facts(*dialog, [](const XWindowFacts& f) { return f.mapped; }));
  (void)window.destroy();
}

constexpr char DEVTOOLS_PAGE[] =
    "<!DOCTYPE html><input id=field autofocus><script>"
    "__DESKTOP__.core.invoke('test.report', { loaded: true })</script>";

// Main thread: the inspector of the web view of the window titled `title`.
WebKitWebInspector* inspector_of(const std::string& title) {
  GtkWidget* view = gtk_bin_get_child(GTK_BIN(gtk_window_titled(title)));
  return webkit_web_view_get_inspector(WEBKIT_WEB_VIEW(view));
}

bool inspector_open(const std::string& title) {
  bool open = false;
  // The inspector has a web view of its own from the moment it starts to open.
  run_on_main_and_wait([&] { open = webkit_web_inspector_get_web_view(inspector_of(title)); });
  return open;
}

// The tools show: their own web view is on screen, attached or in a window.
bool inspector_shows(const std::string& title) {
  bool shows = false;
  run_on_main_and_wait([&] {
    GtkWidget* view = GTK_WIDGET(webkit_web_inspector_get_web_view(inspector_of(title)));
    shows = view && gtk_widget_get_mapped(view);
  });
  return shows;
}

// A visible window with developer tools, on the devtools page, once that page
// has loaded.
struct DevtoolsWindow {
  platform::WindowOptions options;
  platform::Window window;
};

DevtoolsWindow devtools_window(const char* name) {
  auto options = page_window(unique_name(name), server().url("/devtools.html"));
  options.visible = true;
  options.devtools = true;
  auto window = build(options);
  EXPECT_TRUE(wait_for_report(options.label, "loaded"));
  return {options, window};
}

TEST(Menus, DeveloperToolsOpenAndCloseWhereTheyAreOn) {
  server().serve("/devtools.html", "text/html", DEVTOOLS_PAGE);
  struct Way {
    const char* name;
    std::function<void(const platform::Window&, const std::string& title)> toggle;
  };
  const Way ways[] = {
      {"the window", [](const platform::Window& window,
                        const std::string&) { ASSERT_TRUE(window.toggle_devtools()); }},
      {"the page",
       [](const platform::Window& window, const std::string&) {
         ASSERT_TRUE(window.eval("__DESKTOP__.core.invoke('webview.toggle_devtools')"));
       }},
      // Also while the page has the keyboard: the key is the window's.
      {"Ctrl+Shift+I",
       [](const platform::Window&, const std::string& title) {
         ASSERT_TRUE(wait_focused(title));
         xdotool("key --clearmodifiers ctrl+shift+i");
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto [with, window] = devtools_window("devtools");
    way.toggle(window, with.title);
    EXPECT_TRUE(wait_until([&] { return inspector_open(with.title); }));
    // The inspector may open in a window of its own: the key goes back to ours.
    way.toggle(window, with.title);
    EXPECT_TRUE(wait_until([&] { return !inspector_open(with.title); }));
    (void)window.destroy();
  }

  auto without = build(shown(unique_name("no-devtools"), false));
  auto refused = without.toggle_devtools();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("has no developer tools"), std::string::npos);
  (void)without.destroy();
}

// How often the inspector of one window showed (attached or in a window of
// its own) and closed, counted on the main thread.
struct InspectorSignals {
  std::atomic<int> shown{0};
  std::atomic<int> closed{0};

  void watch(WebKitWebInspector* inspector) {
    auto on_shown = +[](WebKitWebInspector*, gpointer data) -> gboolean {
      ++static_cast<InspectorSignals*>(data)->shown;
      return FALSE;
    };
    g_signal_connect(inspector, "attach", G_CALLBACK(on_shown), this);
    g_signal_connect(inspector, "open-window", G_CALLBACK(on_shown), this);
    g_signal_connect(inspector, "closed", G_CALLBACK(+[](WebKitWebInspector*, gpointer data) {
                       ++static_cast<InspectorSignals*>(data)->closed;
                     }),
                     this);
  }
};

// Returns once the main loop has run all it had queued ahead of its lowest
// priority.
void let_main_loop_settle() {
  std::promise<void> settled;
  platform::gtk::run_on_main([&] {
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
          static_cast<std::promise<void>*>(data)->set_value();
          return G_SOURCE_REMOVE;
        },
        &settled, nullptr);
  });
  settled.get_future().wait();
}

TEST(Menus, DeveloperToolsEndAsTheLastOfQuickTogglesAsked) {
  server().serve("/devtools.html", "text/html", DEVTOOLS_PAGE);
  struct Case {
    const char* name;
    int toggles;
    bool open_after;
  };
  // The tools take a while to open: the inspected page answers first, then
  // their own page loads. Toggles that come together come before both: a
  // close among them was lost, and the tools opened after all.
  const Case cases[] = {
      {"toggled twice", 2, false},
      {"toggled three times", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [options, window] = devtools_window("quick-devtools");
    InspectorSignals signals;
    run_on_main_and_wait([&] { signals.watch(inspector_of(options.title)); });
    // In one turn of the main loop: nothing WebKit hears back comes between.
    run_on_main_and_wait([&] {
      for (int i = 0; i < c.toggles; ++i) EXPECT_TRUE(window.toggle_devtools());
    });
    // Each case opens the tools; what counts is what follows.
    ASSERT_TRUE(wait_until([&] { return signals.shown.load() > 0; }));
    if (c.open_after) {
      const int closed = signals.closed.load();
      let_main_loop_settle();
      EXPECT_TRUE(inspector_open(options.title));
      EXPECT_EQ(signals.closed.load(), closed);
    } else {
      EXPECT_TRUE(wait_until([&] { return !inspector_open(options.title); }));
    }
    run_on_main_and_wait(
        [&] { g_signal_handlers_disconnect_by_data(inspector_of(options.title), &signals); });
    (void)window.destroy();
  }
}

TEST(Menus, DeveloperToolsToggleEveryTimeWhateverCameBefore) {
  server().serve("/devtools.html", "text/html", DEVTOOLS_PAGE);
  auto [options, window] = devtools_window("ten-toggles");
  bool open = false;
  auto toggle = [&] {
    open = !open;
    return bool(window.toggle_devtools());
  };
  // As toggled, and still so once the main loop has run what was waiting.
  auto as_toggled = [&, title = options.title] {
    auto now = [&] { return open ? inspector_shows(title) : !inspector_open(title); };
    if (!wait_until(now)) return false;
    let_main_loop_settle();
    return now();
  };
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE("waited for, toggle " + std::to_string(i));
    ASSERT_TRUE(toggle());
    ASSERT_TRUE(as_toggled());
  }
  // Each in a turn of the main loop of its own, while the one before is
  // still under way, from closed and from open tools: the last one decides.
  for (int toggles : {10, 9, 10, 9}) {
    SCOPED_TRACE(std::to_string(toggles) + " toggles from " + (open ? "open" : "closed"));
    for (int i = 0; i < toggles; ++i) {
      ASSERT_TRUE(toggle());
      let_main_loop_settle();
    }
    ASSERT_TRUE(as_toggled());
  }
  (void)window.destroy();
}

}  // namespace
}  // namespace gtk_test
