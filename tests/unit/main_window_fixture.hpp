#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "windows/windows.hpp"

namespace shell::testing {

// The shell's main window on `url`, built on the fake as the setup hook
// builds it.
class MainWindowFixture : public ::testing::Test {
 protected:
  explicit MainWindowFixture(const std::string& url) {
    main = *build_main_window(*fx.app, *platform::url::Url::parse(url), loaded);
    fake = fx.backend->window("main");
  }

  // What went to the URL opener.
  std::vector<std::string> opened() const { return fake->calls_starting("open_uri:"); }

  TempDir dir;
  platform::fake::FakeApp fx = make_shell_app(dir.path());
  PageLoadedFlag loaded = std::make_shared<std::atomic<bool>>(false);
  std::optional<platform::Window> main;
  std::shared_ptr<platform::fake::FakeWindow> fake;
};

}  // namespace shell::testing
