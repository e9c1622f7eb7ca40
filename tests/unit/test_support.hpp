#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "context/default_window_icon.hpp"
#include "lib/log.hpp"
#include "lib/managed_state.hpp"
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
  platform::AppConfig spec;
  spec.components = shell_components();
  platform::StateMap state;
  state.manage(ZoomState(1.0));
  state.manage(PendingDeepLink{});
  state.manage(NetworkState(true));
  return platform::fake::make_fake_app(root, std::move(context), std::move(spec), std::move(state));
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
