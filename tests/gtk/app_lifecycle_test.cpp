// Start-up, exit, the data directory and the single-instance guard.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "harness.hpp"
#include "helpers.hpp"
#include "platform/base/json.hpp"
#include "subprocess.hpp"

namespace gtk_test {
namespace {

using platform::Json;

TEST(AppRun, ASetupErrorPanicsWithItsText) {
  auto run = run_self({{"--helper=setup-error"}, {}, {}}, 60s);
  EXPECT_EQ(run.status, 101);
  EXPECT_NE(run.err.find("Failed to setup app: no windows today"), std::string::npos) << run.err;
}

TEST(AppRun, ExitEndsTheLoopAndRunReturnsItsCode) {
  auto run = run_self({{"--helper=exit-code"}, {}, {}}, 60s);
  EXPECT_EQ(run.status, 7) << run.err;
}

TEST(AppRun, WorkStillRunningAsTheProcessEndsDoesNotCrashIt) {
  auto run = run_self({{"--helper=exit-during-work"}, {}, {}}, 60s);
  EXPECT_EQ(run.status, 7) << run.err;
}

TEST(AppRun, AWindowDroppedOnAWorkerAfterTheLoopEndedIsLeftAlone) {
  auto run = run_self({{"--helper=window-dropped-after-exit"}, {}, {}}, 60s);
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(AppDataDir, FollowsXdgDataHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(xdg);
  EXPECT_EQ(app().app_data_dir().value(), std::filesystem::path(xdg) / "example.gtktest.backend");

  const struct {
    std::optional<std::string> xdg_data_home;
    std::string expected;
  } cases[] = {
      {"/srv/data", "/srv/data/example.gtktest.helper"},
      {std::nullopt, "/home/tester/.local/share/example.gtktest.helper"},
      // Relative and empty values are not valid and fall back to the default.
      {"relative/data", "/home/tester/.local/share/example.gtktest.helper"},
      {"", "/home/tester/.local/share/example.gtktest.helper"},
  };
  for (const auto& c : cases) {
    auto run = run_self(
        {{"--helper=data-dir"}, {{"XDG_DATA_HOME", c.xdg_data_home}, {"HOME", "/home/tester"}}, {}},
        60s);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out)["dir"], c.expected) << c.xdg_data_home.value_or("(unset)");
  }
}

TEST(SingleInstance, ASecondLaunchHandsOverItsArgumentsAndExits) {
  Child first({{"--helper=single-instance"}, {}, {}});
  auto ready = first.read_line(60s);
  ASSERT_TRUE(ready) << first.errors();
  ASSERT_EQ(Json::parse(*ready)["ready"], true);

  char pattern[] = "/tmp/second-launch.XXXXXX";
  const std::filesystem::path cwd = ::mkdtemp(pattern);
  auto second = run_self(
      {{"--helper=single-instance", "quorvanta-einvoice://open/x", "--flag"}, {}, cwd}, 60s);
  EXPECT_EQ(second.status, 0) << second.err;
  // It ran no setup of its own.
  EXPECT_EQ(second.out.find("ready"), std::string::npos) << second.out;

  auto handed = first.read_line(30s);
  ASSERT_TRUE(handed) << first.errors();
  const Json line = Json::parse(*handed);
  const auto args = line["args"].get<std::vector<std::string>>();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[1], "--helper=single-instance");
  EXPECT_EQ(args[2], "quorvanta-einvoice://open/x");
  EXPECT_EQ(args[3], "--flag");
  EXPECT_EQ(line["cwd"], cwd.string());
  // The callback runs on a task, not on the main thread.
  EXPECT_EQ(line["on_main_thread"], false);
  EXPECT_EQ(first.wait(30s), 0);
  std::filesystem::remove_all(cwd);
}

TEST(SingleInstance, ASecondLaunchWritesNoWindowState) {
  char pattern[] = "/tmp/state-home.XXXXXX";
  const std::filesystem::path home = ::mkdtemp(pattern);
  const std::map<std::string, std::optional<std::string>> env{{"XDG_DATA_HOME", home.string()}};
  Child first({{"--helper=single-instance"}, env, {}});
  auto ready = first.read_line(60s);
  ASSERT_TRUE(ready) << first.errors();
  // What the running instance saved meanwhile; the file is only ever
  // replaced whole, so any write gives it a new inode.
  const auto file = home / HELPER_IDENTIFIER / "window-state.json";
  std::filesystem::create_directories(file.parent_path());
  { std::ofstream(file) << R"({"main": {"width": 900, "height": 700}})"; }
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  auto second = run_self({{"--helper=single-instance", "--stay"}, env, {}}, 60s);
  EXPECT_EQ(second.status, 0) << second.err;
  ASSERT_TRUE(first.read_line(30s)) << first.errors();
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // The last launch ends the running instance.
  EXPECT_EQ(run_self({{"--helper=single-instance"}, env, {}}, 60s).status, 0);
  EXPECT_EQ(first.wait(30s), 0);
  std::filesystem::remove_all(home);
}

TEST(SingleInstance, WithoutASessionBusTheLaunchSaysSo) {
  Child alone({{"--helper=single-instance"},
               {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}},
               {}});
  auto ready = alone.read_line(60s);
  ASSERT_TRUE(ready) << alone.errors();
  EXPECT_NE(alone.errors().find("no D-Bus session bus"), std::string::npos) << alone.errors();
}

}  // namespace
}  // namespace gtk_test
