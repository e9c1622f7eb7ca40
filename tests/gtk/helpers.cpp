/*
 * Runs the test binary as a one-off helper app chosen by a "--helper=<mode>" argument. Each mode
 * builds its own app, plays one scenario and prints what it saw as JSON lines on standard output.
 * Most modes go through run_app, which builds the app with the given components and starts the
 * scenario body on a runtime task once setup has succeeded. The body reads state both through the
 * window API and through X (wait_for_x_window, wait_for_facts). It ends by calling app.exit with
 * the code the test expects, or through fail, which prints {"error": ...} and exits with 2.
 */
#include "helpers.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>

#include "harness.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/builder.hpp"
#include "platform/gtk/default_builder.hpp"
#include "platform/gtk/main_thread.hpp"
#include "test_assets.hpp"

namespace gtk_test {
namespace {

using platform::App;
using platform::Json;
using platform::Window;
using platform::WindowOptions;

void print(const Json& line) { std::cout << line.dump() << std::endl; }

// Never returns to the scenario. After asking the app to exit with 2, the calling task sleeps in
// pause(), so no step after a failed check runs while the app shuts down.
[[noreturn]] void fail(App& app, const std::string& why) {
  print({{"error", why}});
  app.exit(2);
  for (;;) pause();
}

// An app with `components` whose setup starts `body` on a task.
int run_app(std::vector<platform::Component> components, std::function<void(App&)> body,
            std::function<platform::Result<void>(App&)> setup = {}) {
  platform::Builder builder(platform::make_desktop_backend());
  for (auto& component : components) builder.component(std::move(component));
  // An optional setup runs first and its error is returned as is, so the body is spawned only once
  // setup has succeeded. Spawning keeps the body off the setup callback, so the body can block
  // waiting on the window system.
  builder.setup([body, setup](App& app) -> platform::Result<void> {
    if (setup)
      if (auto r = setup(app); !r) return r;
    if (body) app.runtime().spawn([&app, body] { body(app); });
    return platform::ok();
  });
  // Code 3 marks an app that could not be built, apart from the exit codes the scenarios choose
  // themselves.
  auto app = builder.build(test_context(HELPER_IDENTIFIER));
  if (!app) {
    std::cerr << "helper app not built: " << app.error().message << '\n';
    return 3;
  }
  return app.value()->run();
}

Window build_or_fail(App& app, WindowOptions options) {
  auto window = app.build_window(std::move(options));
  if (!window) fail(app, window.error().message);
  return window.value();
}

XWindowFacts mapped_facts(App& app, const std::string& title) {
  // There are two stages: an X window with this title must exist, then it must be mapped. Either
  // failure ends the helper through fail.
  auto id = wait_for_x_window(title);
  if (!id) fail(app, "no X window titled " + title);
  auto facts = wait_for_facts(*id, [](const XWindowFacts& f) { return f.mapped; });
  if (!facts) fail(app, "the window never showed");
  return *facts;
}

std::string process_title(const std::string& base) {
  // The process id makes the title unique to this helper, e.g. "state 4211", so a lookup by title
  // cannot pick up another process's window.
  return base + " " + std::to_string(::getpid());
}

WindowOptions plain_window(const std::string& label, const std::string& title, bool visible) {
  WindowOptions options;
  options.label = label;
  options.title = title;
  options.content = platform::WebContent::external("about:blank");
  options.inner_size = {500, 400};
  options.visible = visible;
  return options;
}

int geometry() {
  return run_app({}, [](App& app) {
    const std::string title = process_title("geometry");
    auto options = plain_window("geometry", title, true);
    options.inner_size = {300, 200};
    Window window = build_or_fail(app, options);
    print(geometry_report(window, mapped_facts(app, title)));
    app.exit(0);
  });
}

// First run: the window is shown, moved and resized (and maximized) as a
// user would, then the app exits and the state is saved.
int window_state_first(bool maximize) {
  return run_app({platform::component::WindowState{}}, [maximize](App& app) {
    const std::string title = process_title("state");
    Window window = build_or_fail(app, plain_window("main", title, true));
    auto id = wait_for_x_window(title);
    if (!id) fail(app, "no X window");
    mapped_facts(app, title);
    // Moves the window to (200, 150) and resizes it to 640x480 from outside, as a window manager
    // would. X must report 640x480 before the scenario goes on.
    move_resize(*id, 200, 150, 640, 480);
    if (!wait_for_facts(*id,
                        [](const XWindowFacts& f) { return f.width == 640 && f.height == 480; }))
      fail(app, "the window was not resized");
    // GTK learns the new geometry from its own configure event.
    wait_until([&] {
      auto size = window.outer_size();
      return size && size->width >= 640;
    });
    // This is read only after GTK's size has caught up, so the position already reflects the move.
    auto position = window.outer_position();
    // Saved while the window is still open, not only at exit.
    const auto file = app.app_data_dir().value() / "window-state.json";
    const bool saved_while_open = wait_until([&] {
      std::ifstream in(file);
      // The file is parsed without exceptions. A missing or half-written file gives a discarded
      // value that is not an object, so the check just retries until the saved width reads 640.
      Json saved = Json::parse(in, nullptr, false);
      return saved.is_object() && saved.value(Json::json_pointer("/main/width"), 0) == 640;
    });
    if (maximize) {
      // Maximizing only after the position was read keeps the reported position that of the moved,
      // unmaximized window.
      request_maximize(*id);
      if (!wait_for_facts(*id, [](const XWindowFacts& f) {
            return has(f.net_wm_state, "_NET_WM_STATE_MAXIMIZED_VERT");
          }))
        fail(app, "the window was not maximized");
      // Waits until GTK's own view is wider than 700, so the app has seen the maximized state
      // before it exits.
      wait_until([&] {
        auto size = window.outer_size();
        return size && size->width > 700;
      });
    }
    print({{"position", {position->x, position->y}}, {"saved_while_open", saved_while_open}});
    app.exit(0);
  });
}

// Later run: the window is built hidden with other options, and reports
// what it got before and after it is shown.
int window_state_second() {
  return run_app({platform::component::WindowState{}}, [](App& app) {
    const std::string title = process_title("state");
    auto options = plain_window("main", title, false);
    options.centered = true;
    Window window = build_or_fail(app, options);
    auto id = wait_for_x_window(title);
    if (!id) fail(app, "no X window");
    auto hidden = window_facts(*id);
    Json report;
    // These three values are read before show(), so they report what a window built hidden got,
    // not what showing it changes.
    report["visible_at_build"] = window.is_visible().value();
    report["mapped_at_build"] = hidden && hidden->mapped;
    report["position_at_build"] = {window.outer_position()->x, window.outer_position()->y};
    if (!window.show()) fail(app, "the window would not show");
    auto shown = mapped_facts(app, title);
    // Either outcome ends the wait: a maximized window, or a client narrower than 700. Without
    // this wait, the first mapped facts could come before the window manager has applied its
    // state.
    wait_until([&] {
      auto f = window_facts(*id);
      return f && (has(f->net_wm_state, "_NET_WM_STATE_MAXIMIZED_VERT") || f->width < 700);
    });
    // If the latest read fails, the facts from the first mapping are kept.
    if (auto latest = window_facts(*id)) shown = *latest;
    report["client_size"] = {shown.width, shown.height};
    report["maximized"] = has(shown.net_wm_state, "_NET_WM_STATE_MAXIMIZED_VERT");
    report["position"] = {window.outer_position()->x, window.outer_position()->y};
    print(report);
    app.exit(0);
  });
}

int single_instance() {
  const platform::component::SingleInstance single{
      [](platform::AppHandle app, std::vector<std::string> args, std::string cwd) {
        // Prints the arguments and working directory handed to this callback, and whether it runs
        // on the GTK main thread.
        print({{"args", args}, {"cwd", cwd}, {"on_main_thread", platform::gtk::on_main_thread()}});
        // "--stay" keeps it running for the next launch.
        if (std::find(args.begin(), args.end(), "--stay") == args.end()) app->exit(0);
      }};
  // There is no body. The setup only prints {"ready": true}, so whoever reads the output knows
  // setup has finished.
  return run_app({single, platform::component::WindowState{}}, {},
                 [](App&) -> platform::Result<void> {
                   print({{"ready", true}});
                   return platform::ok();
                 });
}

}  // namespace

Json geometry_report(const Window& window, const XWindowFacts& facts) {
  Json report;
  // Each API value is added only when its call succeeds, so a missing key means that query failed.
  // "client" always comes from X.
  if (auto p = window.outer_position()) report["position"] = {p->x, p->y};
  if (auto s = window.outer_size()) report["size"] = {s->width, s->height};
  if (auto monitors = window.available_monitors()) {
    report["monitors"] = Json::array();
    for (const auto& m : *monitors)
      report["monitors"].push_back({m.position.x, m.position.y, m.size.width, m.size.height});
  }
  report["client"] = {facts.x, facts.y, facts.width, facts.height};
  return report;
}

int run_helper(int argc, char** argv) {
  // main calls this only when argv[1] starts with "--helper=", so dropping that prefix leaves the
  // mode. For example, "--helper=geometry" gives "geometry". The later arguments go to args.
  const std::string mode = std::string(argv[1]).substr(std::string("--helper=").size());
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (mode == "setup-error")
    return run_app(
        {}, {}, [](App&) -> platform::Result<void> { return platform::Error{"no windows today"}; });
  if (mode == "exit-code") return run_app({}, [](App& app) { app.exit(7); });
  if (mode == "exit-during-work")
    return run_app({}, [](App& app) {
      // A worker reads the launch's arguments, as a command asking for
      // the launch's links does, on and on while the process ends.
      auto reading = std::make_shared<std::promise<void>>();
      auto started = reading->get_future();
      app.runtime().spawn([handle = app.handle(), reading] {
        (void)handle->backend().launch_arguments();
        reading->set_value();
        // The worker keeps reading without end, so the process has to end around it.
        for (;;) (void)handle->backend().launch_arguments();
      });
      // Exit is asked for only once the worker has read the arguments at least once, so the worker
      // is surely running through the exit.
      started.wait();
      app.exit(7);
    });
  if (mode == "window-dropped-after-exit") {
    std::promise<void> dropped;
    auto done = dropped.get_future();
    const int status = run_app({}, [&dropped](App& app) {
      {
        Window window = build_or_fail(app, plain_window("late", process_title("late"), true));
        // After the exit, the loop below sleeps in 10 ms steps for as long as run_on_main still
        // reports success. The window is therefore dropped only once the main thread no longer
        // takes work.
        app.exit(0);
        while (platform::gtk::run_on_main([] {})) std::this_thread::sleep_for(10ms);
      }
      // This is set only after the block has closed, that is, after the Window's destructor has
      // run.
      dropped.set_value();
    });
    // The process ends only after the worker has dropped its window.
    done.wait();
    return status;
  }
  if (mode == "data-dir") {
    auto app =
        platform::Builder(platform::make_desktop_backend()).build(test_context(HELPER_IDENTIFIER));
    // The app is built but never run, since only its data directory is needed. A failed build
    // returns 3, as in run_app; a directory error is printed and still returns 0.
    if (!app) return 3;
    auto dir = app.value()->app_data_dir();
    print(dir ? Json{{"dir", dir->string()}} : Json{{"error", dir.error().message}});
    return 0;
  }
  if (mode == "theme")
    return run_app({}, [](App& app) {
      Window window = build_or_fail(app, plain_window("theme", process_title("theme"), false));
      auto theme = window.theme();
      // Prints "light" both for a light theme and when the theme cannot be read.
      print({{"theme", theme && *theme == platform::Theme::dark ? "dark" : "light"}});
      app.exit(0);
    });
  if (mode == "geometry") return geometry();
  if (mode == "window-state-first")
    return window_state_first(!args.empty() && args[0] == "maximize");
  if (mode == "window-state-second") return window_state_second();
  if (mode == "single-instance") return single_instance();
  // An unknown mode exits with 3, the same code as a failed build.
  std::cerr << "unknown helper " << mode << '\n';
  return 3;
}

}  // namespace gtk_test
