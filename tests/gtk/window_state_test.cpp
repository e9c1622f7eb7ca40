// The window-state component: its file, and a restart that restores a
// window without showing it.
#include <fstream>
#include <sstream>

#include "harness.hpp"
#include "helpers.hpp"
#include "platform/base/json.hpp"
#include "platform/gtk/window_state_file.hpp"
#include "subprocess.hpp"
#include "tests/common/temp_dir.hpp"

namespace gtk_test {
namespace {

using platform::Json;
using platform::gtk::SavedWindowState;
using platform::gtk::WindowStateFile;

using test_common::TempDir;

// Reads the whole file; gives an empty string when it cannot be opened.
std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the missing parent directories first; the file is overwritten if present.
void write_text(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

const SavedWindowState SAMPLE{640, 480, 20, -30, true, false, true};

TEST(WindowStateFile, SavesOnlyTheSelectedPropertiesAndReadsThemBack) {
  TempDir dir;
  const auto file = dir.path() / "nested" / "window-state.json";
  // The flags choose what is saved; with position and fullscreen off, x, y and fullscreen are left
  // out of the file.
  platform::component::WindowState flags;
  flags.position = false;
  flags.fullscreen = false;
  WindowStateFile writer(file, flags);
  writer.put("main", SAMPLE);
  // The file sits in a nested directory that does not exist yet, so save() must create it.
  ASSERT_TRUE(writer.save());

  const Json saved = Json::parse(read_text(file));
  EXPECT_EQ(saved, Json::parse(R"({"main": {"width": 640, "height": 480, "maximized": true,
                                            "decorations": false}})"));
  // A reader with default flags takes whatever the file holds; x, absent from the file, comes back
  // as nullopt.
  WindowStateFile reader(file, {});
  reader.load();
  auto state = reader.find("main");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->width, 640);
  EXPECT_EQ(state->x, std::nullopt);
  EXPECT_EQ(state->maximized, true);
  EXPECT_FALSE(reader.find("splash"));
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(WindowStateFile, CorruptFilesAndEntriesGiveNoState) {
  TempDir dir;
  const auto file = dir.path() / "window-state.json";
  // Each text, and whether a "main" entry should survive it: cut-off JSON, a root that is not an
  // object, an empty file and an entry that is not an object give none; a width of the wrong type
  // drops only the size.
  const struct {
    const char* text;
    bool has_main;
  } cases[] = {
      {"{\"main\": {\"width\": 640, \"height\"", false},
      {"[1, 2]", false},
      {"", false},
      {"{\"main\": 7}", false},
      {"{\"main\": {\"width\": \"wide\", \"height\": 480, \"x\": 5, \"y\": 6}}", true},
  };
  for (const auto& c : cases) {
    // Every round overwrites the same file and loads it with a new reader.
    write_text(file, c.text);
    WindowStateFile state(file, {});
    state.load();
    auto main = state.find("main");
    EXPECT_EQ(main.has_value(), c.has_main) << c.text;
    if (main) {
      // Half a size is no size; the position stands on its own.
      EXPECT_EQ(main->width, std::nullopt);
      EXPECT_EQ(main->height, std::nullopt);
      EXPECT_EQ(main->x, 5);
    }
  }
}

struct Run {
  Finished finished;
  Json report;
};

// Runs the helper with XDG_DATA_HOME inside dir, so its state file lands in the temporary
// directory; the report is the last output line starting with '{', and any other lines are
// skipped.
Run run_helper_in(const TempDir& dir, std::vector<std::string> args) {
  Run run;
  run.finished =
      run_self({std::move(args), {{"XDG_DATA_HOME", (dir.path() / "data").string()}}, {}}, 90s);
  std::istringstream lines(run.finished.out);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty() && line.front() == '{') run.report = Json::parse(line);
  return run;
}

std::filesystem::path state_file(const TempDir& dir) {
  // Where the helper's state file ends up under the XDG_DATA_HOME that run_helper_in sets.
  return dir.path() / "data" / HELPER_IDENTIFIER / "window-state.json";
}

TEST(WindowState, SizeAndPositionComeBackWithoutShowingTheWindow) {
  TempDir dir;
  auto first = run_helper_in(dir, {"--helper=window-state-first"});
  ASSERT_EQ(first.finished.status, 0) << first.finished.out << first.finished.err;
  // The state is already written while the window is still open, not only when it closes.
  EXPECT_EQ(first.report["saved_while_open"], true);
  const Json saved = Json::parse(read_text(state_file(dir)));
  const Json& main = saved["main"];
  EXPECT_EQ(main["width"], 640);
  EXPECT_EQ(main["height"], 480);
  EXPECT_EQ(main["x"], first.report["position"][0]);
  EXPECT_EQ(main["y"], first.report["position"][1]);
  EXPECT_EQ(main["maximized"], false);
  EXPECT_EQ(main["fullscreen"], false);
  EXPECT_EQ(main["decorations"], true);
  // Visibility is not among the saved properties.
  EXPECT_FALSE(main.contains("visible"));

  auto second = run_helper_in(dir, {"--helper=window-state-second"});
  ASSERT_EQ(second.finished.status, 0) << second.finished.out << second.finished.err;
  // Restoring the state at build time does not show or map the window.
  EXPECT_EQ(second.report["visible_at_build"], false);
  EXPECT_EQ(second.report["mapped_at_build"], false);
  // Placed where it was, not centred as its builder asked.
  EXPECT_EQ(second.report["position_at_build"], first.report["position"]);
  EXPECT_EQ(second.report["position"], first.report["position"]);
  EXPECT_EQ(second.report["client_size"], Json::parse("[640, 480]"));
  EXPECT_EQ(second.report["maximized"], false);
}

TEST(WindowState, AMaximizedWindowIsMaximizedAgainWhenShown) {
  TempDir dir;
  auto first = run_helper_in(dir, {"--helper=window-state-first", "maximize"});
  ASSERT_EQ(first.finished.status, 0) << first.finished.out << first.finished.err;
  const Json saved = Json::parse(read_text(state_file(dir)));
  EXPECT_EQ(saved["main"]["maximized"], true);
  // The size it returns to, not the maximized one.
  EXPECT_EQ(saved["main"]["width"], 640);
  EXPECT_EQ(saved["main"]["height"], 480);

  auto second = run_helper_in(dir, {"--helper=window-state-second"});
  ASSERT_EQ(second.finished.status, 0) << second.finished.out << second.finished.err;
  EXPECT_EQ(second.report["visible_at_build"], false);
  EXPECT_EQ(second.report["mapped_at_build"], false);
  EXPECT_EQ(second.report["maximized"], true);
}

TEST(WindowState, ACorruptStateFileIsIgnored) {
  TempDir dir;
  write_text(state_file(dir), "{\"main\": {\"width\": 64");
  auto run = run_helper_in(dir, {"--helper=window-state-second"});
  ASSERT_EQ(run.finished.status, 0) << run.finished.out << run.finished.err;
  // 500 x 400 is the size the second helper gets when no state is restored.
  EXPECT_EQ(run.report["client_size"], Json::parse("[500, 400]"));
  // The run wrote a sound file in its place.
  EXPECT_TRUE(Json::parse(read_text(state_file(dir)), nullptr, false).is_object());
}

}  // namespace
}  // namespace gtk_test
