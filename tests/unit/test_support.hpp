#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/managed_state.hpp"
#include "platform/fake/fake_backend.hpp"
#include "tests/common/temp_dir.hpp"

namespace shell::testing {

using test_common::TempDir;

inline constexpr char TEST_IDENTIFIER[] = "example.quorvanta.einvoice.desktop";

// An app on the fake backend with the shell's three state records, its data
// under `root`.
inline platform::fake::FakeApp make_shell_app(const std::filesystem::path& root) {
  platform::AppContext context;
  context.config.identifier = TEST_IDENTIFIER;
  platform::StateMap state;
  state.manage(ZoomState(1.0));
  state.manage(PendingDeepLink{});
  state.manage(NetworkState(true));
  return platform::fake::make_fake_app(root, std::move(context), {}, std::move(state));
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

}  // namespace shell::testing
