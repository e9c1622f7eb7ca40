// Window events as the desktop delivers them: close requests through the
// window manager, theme flips in GtkSettings, files dragged onto the web view;
// and URLs handed to the desktop's default handler.
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <variant>

#include "harness.hpp"
#include "platform/components/url_opener.hpp"
#include "platform/gtk/main_thread.hpp"
#include "subprocess.hpp"
#include "tests/common/loopback.hpp"
#include "tests/common/temp_dir.hpp"

// Last: Xlib's macros would clash with names above.
#include <X11/Xlib.h>

namespace gtk_test {
namespace {

using platform::FileDrag;
using platform::WindowEvent;

// The events one window's handler saw, with the thread each came on. The
// record lives as long as the window: windows outlive their tests here.
class SeenEvents {
 public:
  static std::shared_ptr<SeenEvents> of(const platform::Window& window) {
    auto seen = std::make_shared<SeenEvents>();
    window.on_window_event([seen](const WindowEvent& event) {
      std::lock_guard lock(seen->mutex_);
      seen->events_.push_back(event);
      seen->threads_.push_back(std::this_thread::get_id());
    });
    return seen;
  }
  template <class Kind>
  std::vector<Kind> of_kind() const {
    std::lock_guard lock(mutex_);
    std::vector<Kind> out;
    for (const auto& event : events_)
      if (const auto* kind = std::get_if<Kind>(&event)) out.push_back(*kind);
    return out;
  }
  bool all_on_main_thread() const {
    std::lock_guard lock(mutex_);
    for (auto id : threads_)
      if (id != main_thread()) return false;
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<WindowEvent> events_;
  std::vector<std::thread::id> threads_;
};

// As a pager's close button would: the window manager asks the client.
void request_close(XWindowId window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

platform::WindowOptions shown_window(const std::string& label, const std::string& url) {
  auto options = page_window(label, url);
  options.visible = true;
  return options;
}

TEST(WindowEvents, AClosePreventedByAHandlerKeepsTheWindowHidden) {
  const std::string label = unique_name("closing");
  auto window = build(shown_window(label, "about:blank"));
  auto seen = SeenEvents::of(window);
  window.on_window_event([window](const WindowEvent& event) {
    if (const auto* close = std::get_if<platform::CloseRequested>(&event)) {
      close->prevent_close();
      (void)window.hide();
    }
  });
  auto id = wait_for_x_window(label);
  ASSERT_TRUE(id);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }));

  // From the window manager, then from the framework's own close().
  for (bool through_wm : {true, false}) {
    SCOPED_TRACE(through_wm ? "window manager" : "close()");
    const auto before = seen->of_kind<platform::CloseRequested>().size();
    if (through_wm)
      request_close(*id);
    else
      ASSERT_TRUE(window.close());
    ASSERT_TRUE(
        wait_until([&] { return seen->of_kind<platform::CloseRequested>().size() == before + 1; }));
    EXPECT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return !f.mapped; }));
    EXPECT_EQ(window.is_visible().value(), false);
    // The same window, page and all, comes back.
    ASSERT_TRUE(app().get_window(label));
    EXPECT_EQ(window.url().value(), "about:blank");
    ASSERT_TRUE(window.show());
    EXPECT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }));
  }
  EXPECT_TRUE(seen->all_on_main_thread());
}

TEST(WindowEvents, ACloseNoHandlerPreventsDestroysTheWindow) {
  const std::string label = unique_name("closed");
  auto window = build(shown_window(label, "about:blank"));
  auto seen = SeenEvents::of(window);
  auto id = wait_for_x_window(label);
  ASSERT_TRUE(id);
  ASSERT_TRUE(wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }));
  request_close(*id);
  EXPECT_TRUE(wait_until([&] { return !app().get_window(label); }));
  EXPECT_EQ(seen->of_kind<platform::CloseRequested>().size(), 1u);
  EXPECT_FALSE(window.show());
}

TEST(WindowEvents, ThemeFlipsArriveFromGtkSettings) {
  auto window = build(page_window(unique_name("theme-events"), "about:blank"));
  auto seen = SeenEvents::of(window);
  ASSERT_EQ(window.theme().value(), platform::Theme::light);
  auto set = [](const char* property, auto value) {
    platform::gtk::run_on_main_and_wait(
        [&] { g_object_set(gtk_settings_get_default(), property, value, nullptr); });
  };
  auto themes = [&] {
    std::vector<platform::Theme> out;
    for (const auto& changed : seen->of_kind<platform::ThemeChanged>())
      out.push_back(changed.theme);
    return out;
  };
  using platform::Theme;
  set("gtk-application-prefer-dark-theme", TRUE);
  // A dark theme name while already dark, and the switch off while the
  // name still says dark: no flip, no event.
  set("gtk-theme-name", "Adwaita-dark");
  set("gtk-application-prefer-dark-theme", FALSE);
  EXPECT_EQ(window.theme().value(), Theme::dark);
  set("gtk-theme-name", "Adwaita");
  ASSERT_TRUE(wait_until([&] { return themes().size() >= 2; }));
  EXPECT_EQ(themes(), (std::vector<Theme>{Theme::dark, Theme::light}));
  EXPECT_EQ(window.theme().value(), Theme::light);
  EXPECT_TRUE(seen->all_on_main_thread());
}

// A window of this process whose area starts a drag of `uris`.
class DragSource {
 public:
  explicit DragSource(std::vector<std::string> uris) : uris_(std::move(uris)) {
    platform::gtk::run_on_main_and_wait([this] {
      window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
      gtk_window_set_title(window_, title.c_str());
      gtk_window_set_default_size(window_, 200, 200);
      GtkWidget* area = gtk_event_box_new();
      GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
      gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
      g_signal_connect(area, "drag-data-get",
                       G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint,
                                      guint, gpointer self) {
                         auto& uris = static_cast<DragSource*>(self)->uris_;
                         std::vector<char*> list;
                         for (auto& uri : uris) list.push_back(uri.data());
                         list.push_back(nullptr);
                         gtk_selection_data_set_uris(data, list.data());
                       }),
                       this);
      gtk_container_add(GTK_CONTAINER(window_), area);
      gtk_widget_show_all(GTK_WIDGET(window_));
    });
  }
  ~DragSource() {
    platform::gtk::run_on_main_and_wait([this] { gtk_widget_destroy(GTK_WIDGET(window_)); });
  }

  // Moves it to (x, y) on the screen; the centre of its area once it is there.
  std::optional<std::pair<int, int>> place(int x, int y) const {
    auto id = wait_for_x_window(title);
    if (!id || !wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; }))
      return std::nullopt;
    move_resize(*id, x, y, 200, 200);
    // The window manager's frame may shift the client area a little.
    auto facts = wait_for_facts(*id, [&](const XWindowFacts& f) {
      return f.x >= x && f.x < x + 40 && f.y >= y && f.y < y + 60;
    });
    if (!facts) return std::nullopt;
    return std::pair{facts->x + facts->width / 2, facts->y + facts->height / 2};
  }

  const std::string title = unique_name("drag-source");

 private:
  std::vector<std::string> uris_;
  GtkWindow* window_ = nullptr;
};

// Presses the first button at `from`, moves in small steps to each point of
// `path` and lets go at the last one, as a hand would.
void drag_along(std::pair<int, int> from, const std::vector<std::pair<int, int>>& path) {
  std::ostringstream command;
  command << "xdotool mousemove " << from.first << ' ' << from.second
          << " sleep 0.2 mousedown 1 sleep 0.2";
  auto at = from;
  for (const auto& to : path) {
    for (int step = 1; step <= 8; ++step)
      command << " mousemove " << at.first + (to.first - at.first) * step / 8 << ' '
              << at.second + (to.second - at.second) * step / 8 << " sleep 0.05";
    command << " sleep 0.5";
    at = to;
  }
  command << " mouseup 1";
  ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
}

std::string file_uri(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text(uri);
  g_free(uri);
  return text;
}

TEST(WindowEvents, FilesDraggedOntoTheWebViewArriveAsTheirPaths) {
  // A drop that the page does not take would navigate the view; this page
  // takes it, and says what it got.
  server().serve("/drop.html", "text/html", R"html(<!DOCTYPE html>
<body style="margin:0;height:100vh" ondragover="event.preventDefault()"
      ondrop="event.preventDefault();
              __DESKTOP__.core.invoke('test.report', { types: Array.from(event.dataTransfer.types) })">
</body>)html");
  const std::string label = unique_name("drop-target");
  auto window = build(shown_window(label, server().url("/drop.html")));
  auto seen = SeenEvents::of(window);

  test_common::TempDir dir;
  const auto folder = dir.path() / "drop test";
  std::filesystem::create_directories(folder);
  const std::vector<std::string> paths{(folder / "INV-1.pdf").native(),
                                       (folder / "\xFF.xml").native(), (folder / "b.xml").native()};
  for (const auto& path : paths) std::ofstream(path) << "<e-invoice/>";
  std::vector<std::string> uris;
  for (const auto& path : paths) uris.push_back(file_uri(path));
  uris.insert(uris.begin() + 1, "https://example.com/not-a-file");

  auto target_id = wait_for_x_window(label);
  ASSERT_TRUE(target_id);
  ASSERT_TRUE(wait_for_facts(*target_id, [](const XWindowFacts& f) { return f.mapped; }));
  move_resize(*target_id, 600, 100, 640, 480);
  auto target =
      wait_for_facts(*target_id, [](const XWindowFacts& f) { return f.x >= 600 && f.x < 640; });
  ASSERT_TRUE(target);
  const std::pair<int, int> target_centre{target->x + target->width / 2,
                                          target->y + target->height / 2};
  const std::pair<int, int> further{target_centre.first + 20, target_centre.second};

  // Each drag starts from a source window of its own: under XTest, a source
  // that had made one drag here started no second one.
  // Over the view and back: no drop.
  {
    DragSource source(uris);
    auto from = source.place(40, 100);
    ASSERT_TRUE(from);
    drag_along(*from, {target_centre, further, *from});
  }
  ASSERT_TRUE(wait_until([&] {
    auto drags = seen->of_kind<FileDrag>();
    return !drags.empty() && drags.back().phase == FileDrag::Phase::leave;
  }));
  auto drags = seen->of_kind<FileDrag>();
  EXPECT_EQ(drags.front().phase, FileDrag::Phase::enter);
  for (const auto& drag : drags) EXPECT_NE(drag.phase, FileDrag::Phase::drop);

  // Onto the view and let go.
  const auto before = drags.size();
  {
    DragSource source(uris);
    auto from = source.place(40, 400);
    ASSERT_TRUE(from);
    drag_along(*from, {target_centre, further});
  }
  ASSERT_TRUE(wait_until([&] {
    auto all = seen->of_kind<FileDrag>();
    return !all.empty() && all.back().phase == FileDrag::Phase::drop;
  }));
  drags = seen->of_kind<FileDrag>();
  ASSERT_GT(drags.size(), before);
  EXPECT_EQ(drags[before].phase, FileDrag::Phase::enter);
  for (std::size_t i = before; i + 1 < drags.size(); ++i) {
    EXPECT_NE(drags[i].phase, FileDrag::Phase::leave);
    EXPECT_NE(drags[i].phase, FileDrag::Phase::drop);
  }
  // Local files only, in the drag's order, byte for byte.
  std::vector<std::string> dropped;
  for (const auto& path : drags.back().paths) dropped.push_back(path.native());
  EXPECT_EQ(dropped, paths);
  EXPECT_TRUE(seen->all_on_main_thread());
  // The web view's own handling still gave the page its drop, and the page
  // stayed where it was.
  auto page = wait_for_report(label, "types");
  ASSERT_TRUE(page);
  const auto& types = page->args["types"];
  EXPECT_NE(std::find(types.begin(), types.end(), "text/uri-list"), types.end()) << types.dump();
  EXPECT_EQ(window.url().value(), server().url("/drop.html"));
}

// The URL opener goes to the desktop's default handler. The test runs again
// in a copy of itself whose XDG folders name a recording stand-in as the
// default for web and mail links, so that no real browser is ever started.
constexpr char OPENER_RECORD_VARIABLE[] = "GTK_TEST_OPENER_RECORD";

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void open_from_a_page(const std::filesystem::path& record) {
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme("https");
  ASSERT_TRUE(handler);
  const std::string id = g_app_info_get_id(handler);
  g_object_unref(handler);
  ASSERT_EQ(id, "vq-test-recorder.desktop") << "not the stand-in: nothing opened";

  server().serve("/open.html", "text/html", R"html(<!DOCTYPE html>
<a id="mail" href="mailto:billing@example.com?subject=INV-7" target="_blank">mail</a>
<script>__DESKTOP__.core.invoke('test.report', { ready: true })</script>)html");
  const std::string label = unique_name("opens");
  auto options = page_window(label, server().url("/open.html"));
  auto slot = std::make_shared<std::optional<platform::Window>>();
  options.on_new_window = [slot](const std::string& url) {
    if (*slot) (void)(*slot)->impl().open_uri(url);
    return platform::NewWindowResponse::deny;
  };
  auto window = build(options);
  *slot = window;
  ASSERT_TRUE(wait_for_report(label, "ready"));
  ASSERT_TRUE(
      window.eval("window.open('https://elsewhere.example/pay?order=7#top');"
                  "document.getElementById('mail').click();"));
  ASSERT_TRUE(wait_until([&] { return read_lines(record).size() >= 2; }));
  // Nothing opened inside.
  EXPECT_EQ(window.url().value(), server().url("/open.html"));
}

// A click whose handler asks for fifty windows of another site, twice: each
// click opens one of them, the rest are dropped.
void flood_from_clicks(const std::filesystem::path& record) {
  server().serve("/flood.html", "text/html", R"html(<!DOCTYPE html>
<body style="margin: 0"><button id="b" style="position: fixed; inset: 0">open</button><script>
let clicks = 0;
document.getElementById('b').addEventListener('click', () => {
  for (let i = 0; i < 50; ++i) window.open('https://elsewhere.example/flood/' + i);
  __DESKTOP__.core.invoke('test.report', { flooded: ++clicks });
});
__DESKTOP__.core.invoke('test.report', { ready: true });
</script></body>)html");
  const std::string label = unique_name("flood");
  auto options = page_window(label, server().url("/flood.html"));
  options.visible = true;
  auto slot = std::make_shared<std::optional<platform::Window>>();
  auto mutex = std::make_shared<std::mutex>();
  auto outcomes = std::make_shared<std::vector<bool>>();
  options.on_new_window = [=](const std::string& url) {
    const bool opened = *slot && platform::open_url(app(), **slot, url).ok();
    std::lock_guard lock(*mutex);
    outcomes->push_back(opened);
    return platform::NewWindowResponse::deny;
  };
  auto window = build(options);
  *slot = window;
  ASSERT_TRUE(wait_for_report(label, "ready"));
  // Asked without any user action: nothing opens.
  ASSERT_TRUE(
      window.eval("window.open('https://elsewhere.example/unasked');"
                  "__DESKTOP__.core.invoke('test.report', { unasked: true });"));
  ASSERT_TRUE(wait_for_report(label, "unasked"));
  auto x_window = wait_for_x_window(label);
  ASSERT_TRUE(x_window);
  auto facts = wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; });
  ASSERT_TRUE(facts);
  const std::string click = "xdotool mousemove --sync " +
                            std::to_string(facts->x + facts->width / 2) + " " +
                            std::to_string(facts->y + facts->height / 2) + " click 1";
  for (int clicks = 1; clicks <= 2; ++clicks) {
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(wait_until([&] {
      for (const auto& call : recorded_calls())
        if (call.window_label == label && call.args.value("flooded", 0) == clicks) return true;
      return false;
    }));
  }
  {
    std::lock_guard lock(*mutex);
    ASSERT_EQ(outcomes->size(), 101u);
    EXPECT_EQ(std::count(outcomes->begin(), outcomes->end(), true), 2);
    EXPECT_FALSE(outcomes->front());
  }
  ASSERT_TRUE(wait_until([&] { return read_lines(record).size() >= 2; }));
}

// Runs `test_case` again in a copy of this program whose XDG folders name a
// recording stand-in as the default handler of web and mail links; what
// reached the stand-in, sorted.
std::vector<std::string> opened_in_recorded_run(const std::string& test_case) {
  test_common::TempDir dir;
  const auto record = dir.path() / "opened.txt";
  const auto recorder = dir.path() / "record.sh";
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
  ::chmod(recorder.c_str(), 0755);
  std::filesystem::create_directories(dir.path() / "share/applications");
  std::ofstream(dir.path() / "share/applications/vq-test-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n"
         "NoDisplay=true\n";
  std::filesystem::create_directories(dir.path() / "config");
  std::ofstream(dir.path() / "config/mimeapps.list")
      << "[Default Applications]\n"
         "x-scheme-handler/http=vq-test-recorder.desktop\n"
         "x-scheme-handler/https=vq-test-recorder.desktop\n"
         "x-scheme-handler/mailto=vq-test-recorder.desktop\n";

  auto run = run_self(
      {{"--gtest_filter=" + test_case},
       {{OPENER_RECORD_VARIABLE, record.string()},
        {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
        {"XDG_DATA_DIRS", (dir.path() / "share").string() + ":/usr/local/share:/usr/share"},
        {"XDG_CURRENT_DESKTOP", std::nullopt}},
       {}},
      90s);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  auto opened = read_lines(record);
  std::sort(opened.begin(), opened.end());
  return opened;
}

TEST(UrlOpener, APageWindowOpenGoesToTheDesktopsDefaultHandler) {
  if (const char* record = std::getenv(OPENER_RECORD_VARIABLE)) return open_from_a_page(record);
  EXPECT_EQ(opened_in_recorded_run("UrlOpener.APageWindowOpenGoesToTheDesktopsDefaultHandler"),
            (std::vector<std::string>{"https://elsewhere.example/pay?order=7#top",
                                      "mailto:billing@example.com?subject=INV-7"}));
}

TEST(UrlOpener, OneClickOpensOneUrlHoweverOftenItsHandlerAsks) {
  if (const char* record = std::getenv(OPENER_RECORD_VARIABLE)) return flood_from_clicks(record);
  EXPECT_EQ(opened_in_recorded_run("UrlOpener.OneClickOpensOneUrlHoweverOftenItsHandlerAsks"),
            (std::vector<std::string>{"https://elsewhere.example/flood/0",
                                      "https://elsewhere.example/flood/0"}));
}

}  // namespace
}  // namespace gtk_test
