#include "harness.hpp"

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <stdexcept>

#include "platform/core/builder.hpp"
#include "platform/gtk/desktop_backend.hpp"
#include "test_assets.hpp"
#include "time_scale.hpp"

namespace gtk_test {
namespace {

platform::AppHandle the_app;
std::thread::id the_main_thread;

std::mutex calls_mutex;
std::vector<RecordedCall> calls;
std::vector<MenuEvent> menu_ids;

}  // namespace

platform::App& app() { return *the_app; }

test_common::HttpServer& server() {
  static test_common::HttpServer instance;
  return instance;
}
std::thread::id main_thread() { return the_main_thread; }

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

platform::gtk::CommandRoute test_route() {
  return [](platform::App& app, platform::CommandCall call) {
    if (call.name.rfind("test.", 0) != 0) {
      app.invoke(std::move(call));
      return;
    }
    {
      std::lock_guard lock(calls_mutex);
      calls.push_back({call.name, call.args, call.window_label, call.page_url});
    }
    if (call.name == "test.fail")
      call.responder->reject(platform::Json("refused by the test"));
    else
      call.responder->resolve(call.args);
  };
}

std::vector<MenuEvent> menu_events() {
  std::lock_guard lock(calls_mutex);
  return menu_ids;
}

std::vector<RecordedCall> recorded_calls() {
  std::lock_guard lock(calls_mutex);
  return calls;
}

std::optional<RecordedCall> wait_for_report(const std::string& label, const std::string& key,
                                            std::chrono::milliseconds timeout) {
  std::optional<RecordedCall> found;
  wait_until(
      [&] {
        for (auto& call : recorded_calls())
          if (call.window_label == label && call.args.is_object() && call.args.contains(key)) {
            found = call;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

std::shared_ptr<PageLoads> PageLoads::record(platform::WindowOptions& options) {
  auto log = std::make_shared<PageLoads>();
  options.on_page_load = [log](platform::PageLoadEvent event, const std::string& url) {
    std::lock_guard lock(log->mutex_);
    log->loads_.push_back({event, url, std::this_thread::get_id()});
  };
  return log;
}

std::vector<PageLoads::Load> PageLoads::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

bool PageLoads::wait_for(platform::PageLoadEvent event, const std::string& url,
                         std::chrono::milliseconds timeout) const {
  return wait_until(
      [&] {
        for (const auto& load : loads())
          if (load.event == event && load.url == url) return true;
        return false;
      },
      timeout);
}

platform::WindowOptions page_window(const std::string& label, const std::string& url) {
  platform::WindowOptions options;
  options.label = label;
  options.title = label;
  options.content = platform::WebContent::external(url);
  options.inner_size = {640, 480};
  options.visible = false;
  return options;
}

platform::Window build(const platform::WindowOptions& options) {
  auto window = app().build_window(options);
  if (!window) throw std::runtime_error("window not built: " + window.error().message);
  return window.value();
}

std::string unique_name(const std::string& base) {
  static std::atomic<int> next{1};
  return base + "-" + std::to_string(next++);
}

std::optional<XWindowId> wait_for_x_window(const std::string& title) {
  std::optional<XWindowId> window;
  wait_until([&] { return (window = find_window(title)).has_value(); });
  return window;
}

GtkWindow* gtk_window_titled(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    const char* own = gtk_window_get_title(GTK_WINDOW(l->data));
    if (own && title == own) found = GTK_WINDOW(l->data);
  }
  g_list_free(all);
  return found;
}

std::optional<XWindowFacts> wait_for_facts(
    XWindowId window, const std::function<bool(const XWindowFacts&)>& condition,
    std::chrono::milliseconds timeout) {
  std::optional<XWindowFacts> facts;
  bool held = wait_until(
      [&] {
        facts = window_facts(window);
        return facts && condition(*facts);
      },
      timeout);
  if (!held) return std::nullopt;
  return facts;
}

int run_tests_in_app() {
  // Everything the app and WebKit write goes below a directory of this run.
  char pattern[] = "/tmp/gtk-backend-test.XXXXXX";
  const std::filesystem::path root = ::mkdtemp(pattern);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  std::filesystem::create_directories(root / "cache");

  auto backend = std::make_shared<platform::gtk::DesktopBackend>(test_route());
  std::thread tests;
  // The tests build and drop windows one after another.
  auto built = platform::Builder(backend)
                   .component(platform::component::UrlOpener{})
                   .keep_running_without_windows()
                   .component(platform::component::Dialogs{})
                   .on_menu_event([](platform::AppHandle, const std::string& id) {
                     std::lock_guard lock(calls_mutex);
                     menu_ids.push_back({id, std::this_thread::get_id()});
                   })
                   .setup([&](platform::App& app) -> platform::Result<void> {
                     the_main_thread = std::this_thread::get_id();
                     tests = std::thread([&app] {
                       int failed = RUN_ALL_TESTS();
                       // A filter that matches nothing is a mistake, not a pass.
                       if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) failed = 1;
                       app.exit(failed);
                     });
                     return platform::ok();
                   })
                   .build(test_context("example.gtktest.backend"));
  if (!built) {
    std::cerr << "the test app was not built: " << built.error().message << '\n';
    return 1;
  }
  the_app = built.value();
  const int code = the_app->run();
  if (tests.joinable()) tests.join();
  the_app.reset();
  // WebKit's helper processes may still be writing their caches as they end:
  // what is left in /tmp then is no failure of the tests.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return code;
}

}  // namespace gtk_test
