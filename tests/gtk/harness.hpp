#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/json.hpp"
#include "platform/core/app.hpp"
#include "platform/gtk/page_channel.hpp"
#include "tests/common/loopback.hpp"
#include "x11_probe.hpp"

namespace gtk_test {

using namespace std::chrono_literals;

// The app that the tests run in: its main loop owns the main thread, the
// tests run on a thread of their own, as the shell's tasks do.
platform::App& app();
std::thread::id main_thread();
int run_tests_in_app();

// The one loopback HTTP server of the test process, started on first use.
test_common::HttpServer& server();

// Polls `condition` until it holds or `timeout` passes.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s);

// Page calls whose names start with "test." are kept here and answered:
// "test.fail" is rejected with "refused by the test", every other one
// resolves with its arguments. All other calls go to App::invoke.
struct RecordedCall {
  std::string name;
  platform::Json args;
  std::string window_label;
  std::string page_url;
};
platform::gtk::CommandRoute test_route();
std::vector<RecordedCall> recorded_calls();
// The first recorded call whose args hold `key`, from window `label`.
std::optional<RecordedCall> wait_for_report(const std::string& label, const std::string& key,
                                            std::chrono::milliseconds timeout = 20s);

// The ids that reached the application's menu handler, with the thread
// each came on, in order.
struct MenuEvent {
  std::string id;
  std::thread::id thread;
};
std::vector<MenuEvent> menu_events();

// The page-load events of one window, with the thread each came on.
class PageLoads {
 public:
  struct Load {
    platform::PageLoadEvent event;
    std::string url;
    std::thread::id thread;
  };
  // Installs the recording handler on `options`.
  static std::shared_ptr<PageLoads> record(platform::WindowOptions& options);
  std::vector<Load> loads() const;
  bool wait_for(platform::PageLoadEvent event, const std::string& url,
                std::chrono::milliseconds timeout = 20s) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Load> loads_;
};

// Options of a hidden window titled by its label, showing `url`.
platform::WindowOptions page_window(const std::string& label, const std::string& url);
platform::Window build(const platform::WindowOptions& options);

// A label or title that no other window of this process has.
std::string unique_name(const std::string& base);

// The X window of the window titled `title`, once it exists.
std::optional<XWindowId> wait_for_x_window(const std::string& title);
// Main thread: the application window titled `title`, or null.
GtkWindow* gtk_window_titled(const std::string& title);
// Its facts once `condition` holds of them.
std::optional<XWindowFacts> wait_for_facts(
    XWindowId window, const std::function<bool(const XWindowFacts&)>& condition,
    std::chrono::milliseconds timeout = 20s);

}  // namespace gtk_test
