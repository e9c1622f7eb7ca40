#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "context/default_window_icon.hpp"
#include "lib/log.hpp"
#include "lib/managed_state.hpp"
#include "platform/core/command_call.hpp"
#include "platform/fake/fake_backend.hpp"
#include "tests/common/temp_dir.hpp"

namespace shell::testing {

using test_common::TempDir;

inline constexpr char TEST_IDENTIFIER[] = "example.quorvanta.einvoice.desktop";

// The nine components the shell registers, in its order.
inline std::vector<platform::Component> shell_components() {
  namespace component = platform::component;
  return {component::SingleInstance{}, component::ScopedFileAccess{}, component::Dialogs{},
          component::Notifications{},  component::DeepLinks{},        component::UrlOpener{},
          component::WindowState{},    component::GlobalShortcuts{},  component::Autostart{}};
}

// An app on the fake backend with the shell's components, its default icon
// and three state records, its data under `root`.
inline platform::fake::FakeApp make_shell_app(const std::filesystem::path& root) {
  platform::AppContext context;
  context.config.identifier = TEST_IDENTIFIER;
  context.default_window_icon = default_window_icon();
  platform::AppConfig config;
  config.components = shell_components();
  platform::StateMap state;
  state.manage(ZoomState(1.0));
  state.manage(PendingDeepLink{});
  state.manage(NetworkState(true));
  return platform::fake::make_fake_app(root, std::move(context), std::move(config),
                                       std::move(state));
}

inline platform::WindowOptions window_named(std::string label, bool visible = true) {
  platform::WindowOptions options;
  options.label = std::move(label);
  options.visible = visible;
  return options;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How a page's command call settled: resolved with its value, or rejected
// with its error.
struct Settled {
  bool resolved = false;
  platform::Json value;

  friend bool operator==(const Settled&, const Settled&) = default;
};

// A call of `name` from the page at `page` in `window`, as the channel makes
// it (the embedded pages are local), and where it settles: empty until then.
struct PageCall {
  platform::CommandCall call;
  std::shared_ptr<std::optional<Settled>> settled;
};

inline PageCall page_call(std::string name, platform::Json args, std::string window,
                          std::string page) {
  auto settled = std::make_shared<std::optional<Settled>>();
  platform::CommandCall call;
  call.name = std::move(name);
  call.args = std::move(args);
  call.window_label = std::move(window);
  call.local_page = page.starts_with("app://");
  call.page_url = std::move(page);
  call.responder =
      std::make_shared<platform::Responder>([settled](bool resolved, const platform::Json& value) {
        *settled = Settled{resolved, value};
      });
  return {std::move(call), settled};
}

// The log's app slot is filled once per process: `scenario` runs in a child
// whose slot is `app`, so its lines reach that app's log file. The child's
// expectations decide its exit code.
template <class Scenario>
void with_app_log(const platform::AppHandle& app, Scenario scenario) {
  EXPECT_EXIT(
      {
        set_app_handle(app);
        scenario();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace shell::testing
