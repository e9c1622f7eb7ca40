/*
 * Exercises each shell command through dispatch_command on a fake app, opening fake main, splash
 * or shortcuts windows where a test needs them. call dispatches a page call from main, drains the
 * fake runtime and returns the settlement; resolved and rejected unwrap it and flag the other
 * outcome. Tests read the calls each fake window recorded, the zoom file, the app log, and the
 * fake runtime's timers and live tasks. They cover zoom steps and bounds, badge count parsing,
 * cache clearing with its later reload, the retry escape hatch, the once-only deep link, the
 * shortcuts window and PDF saving through the save dialog.
 */
#include <gtest/gtest.h>

#include <optional>

#include "commands/dispatch.hpp"
#include "commands/page_commands.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "lib/log.hpp"
#include "test_support.hpp"
#include "zoom/zoom_level.hpp"

namespace shell {
namespace {

using platform::Json;
using namespace std::chrono_literals;

using testing::Settled;

struct CommandFixture : ::testing::Test {
  testing::TempDir dir;
  // No window is open at first; each test opens the ones it needs.
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());

  std::shared_ptr<platform::fake::FakeWindow> open(const std::string& label) {
    EXPECT_TRUE(fx.app->build_window(testing::window_named(label)));
    return fx.backend->window(label);
  }

  // Dispatches the call and runs its task; the settlement, when there was one.
  std::optional<Settled> call(const std::string& name, Json args = Json::object()) {
    auto [request, settled] =
        testing::page_call(name, std::move(args), "main", "https://app.example/");
    // dispatch_command reports only whether the name is known; the outcome arrives later through
    // settled.
    EXPECT_TRUE(dispatch_command(fx.app, std::move(request))) << name;
    fx.backend->fake_runtime().run_until_idle();
    // Empty when the command never settled.
    return *settled;
  }

  Json resolved(const std::string& name, Json args = Json::object()) {
    auto settled = call(name, std::move(args));
    EXPECT_TRUE(settled && settled->resolved)
        << name << ": " << (settled ? settled->value : Json());
    return settled ? settled->value : Json();
  }

  std::string rejected(const std::string& name, Json args = Json::object()) {
    auto settled = call(name, std::move(args));
    EXPECT_TRUE(settled && !settled->resolved && settled->value.is_string()) << name;
    // Returns an empty string for a resolution or a non-string rejection, once the expectation
    // above has failed.
    return settled && settled->value.is_string() ? settled->value.get<std::string>() : "";
  }

  std::string log() const {
    return testing::read_file(dir.path() / testing::TEST_IDENTIFIER / "vq-desktop.log");
  }
};

// The access lists and dispatch read one table: every application command
// the access table grants is dispatched, and there are as many as the table
// has names.
TEST_F(CommandFixture, EveryCommandTheAccessListsGrantIsDispatched) {
  const auto context = build_app_context(EMBEDDED_ASSETS, shell_command_names());
  std::size_t granted = 0;
  for (const auto& [name, entries] : context.access.allowed) {
    // Framework commands have a dot in their name and are not counted against shell_command_names.
    if (name.find('.') != std::string::npos) continue;  // a framework command
    ++granted;
    EXPECT_TRUE(dispatch_command(fx.app, testing::page_call(name, Json::object(), "main", "").call))
        << name;
  }
  EXPECT_EQ(granted, shell_command_names().size());
  // Matches the fourteen commands listed in the manifest test.
  EXPECT_EQ(granted, 14u);
  // Drains the tasks the dispatches queued so none outlive the test.
  fx.backend->fake_runtime().run_until_idle();
}

TEST_F(CommandFixture, NamesMatchExactlyOrReachNothing) {
  // A case change, surrounding spaces, a prefix, a longer name and the empty name are all unknown.
  for (const char* name : {"VQ_PRINT", "vq_print ", " vq_print", "vq_prin", "vq_print_x", ""}) {
    EXPECT_FALSE(
        dispatch_command(fx.app, testing::page_call(name, Json::object(), "main", "").call))
        << '"' << name << '"';
  }
  // A refused name queues nothing on the runtime.
  EXPECT_EQ(fx.backend->fake_runtime().pending_entries(), 0u);
}

TEST_F(CommandFixture, MainWindowCommandsFailWithoutIt) {
  for (const char* name : {"vq_print", "vq_zoom_in", "vq_zoom_out", "vq_zoom_reset", "vq_set_badge",
                           "vq_clear_cache", "vq_reload_main"})
    EXPECT_EQ(rejected(name), "main window not available") << name;
  // No zoom command got far enough to write, so the file does not exist; zoom_file_path still
  // yields a path.
  EXPECT_FALSE(std::filesystem::exists(*zoom_file_path(*fx.app)));
  // vq_reload_main fails before its escape-hatch timer would start.
  EXPECT_EQ(fx.backend->fake_runtime().live_tasks(), 0u) << "no escape hatch without a reload";
}

TEST_F(CommandFixture, ZoomStepsCarryTheArithmeticAndStopAtTheBounds) {
  auto main = open("main");
  std::vector<Json> in;
  // Each step adds 0.1 in floating point, so error builds up: step two reads 1.2000000000000002
  // and step fourteen 2.4000000000000012, and step fifteen clamps to 2.5.
  for (int i = 0; i < 15; ++i) in.push_back(resolved("vq_zoom_in"));
  EXPECT_EQ(in[0], Json(1.1));
  EXPECT_EQ(in[1], Json(1.2000000000000002));
  EXPECT_EQ(in[13], Json(2.4000000000000012));
  EXPECT_EQ(in[14], Json(2.5));
  // dump prints the shortest round-trip form, so the clamped level prints as 2.5 while the drifted
  // one keeps all its digits.
  EXPECT_EQ(in[14].dump(), "2.5");
  EXPECT_EQ(in[1].dump(), "1.2000000000000002");
  EXPECT_EQ(testing::read_file(*zoom_file_path(*fx.app)), "2.5");
  // Stepping out from the clamped 2.5 lands on a plain 2.4.
  EXPECT_EQ(resolved("vq_zoom_out"), Json(2.4));

  EXPECT_EQ(resolved("vq_zoom_reset"), Json(1.0));
  // format_zoom_level writes the reset level 1.0 as 1.
  EXPECT_EQ(testing::read_file(*zoom_file_path(*fx.app)), "1");
  // Steps down from 1 drift the same way until the lower bound clamps at 0.5.
  const double out[] = {0.9, 0.8, 0.7000000000000001, 0.6000000000000001, 0.5000000000000001, 0.5};
  for (double expected : out) EXPECT_EQ(resolved("vq_zoom_out"), Json(expected));
  EXPECT_EQ(testing::read_file(*zoom_file_path(*fx.app)), "0.5");
  EXPECT_EQ(main->calls_starting("set_zoom:").back(), "set_zoom:0.5");
}

TEST_F(CommandFixture, ZoomRefusedByTheWebViewKeepsStateAndFile) {
  auto main = open("main");
  EXPECT_EQ(resolved("vq_zoom_in"), Json(1.1));
  // From here on the fake window fails every set_zoom.
  main->fail("set_zoom");
  // The error names the failed call with the level it tried; state and file both keep 1.1.
  EXPECT_EQ(rejected("vq_zoom_in"), "set_zoom:1.2000000000000002 failed");
  EXPECT_EQ(current_zoom(*fx.app), 1.1);
  EXPECT_EQ(testing::read_file(*zoom_file_path(*fx.app)), "1.1");
}

TEST_F(CommandFixture, AFolderPlantedAtTheZoomFileGivesWayWhenEmptyAndIsToldOnceOtherwise) {
  open("main");
  const auto zoom = *zoom_file_path(*fx.app);
  // An empty folder at the zoom file's path gives way, and the file is written in its place.
  std::filesystem::create_directories(zoom);
  EXPECT_EQ(resolved("vq_zoom_in"), Json(1.1));
  EXPECT_EQ(testing::read_file(zoom), "1.1");

  std::filesystem::remove(zoom);
  // A folder with content is kept. The save fails and is logged, yet the command still resolves
  // with the new level.
  std::filesystem::create_directories(zoom / "photos");
  testing::write_file(zoom / "photos" / "kept.jpg", "mine");
  testing::with_app_log(fx.app, [&] {
    EXPECT_EQ(resolved("vq_zoom_in"), Json(1.2000000000000002));
    EXPECT_EQ(resolved("vq_zoom_in"), Json(1.3000000000000003));
  });
  // Two failed saves produce a single log line.
  EXPECT_EQ(log(), "[vq-desktop] Zoom level not saved to " + zoom.string() + ": Is a directory\n");
  EXPECT_EQ(testing::read_file(zoom / "photos" / "kept.jpg"), "mine");
}

TEST(FormatZoomLevel, ShortestPlainDecimal) {
  // A whole number prints without a fraction; other values keep every digit needed to round-trip.
  EXPECT_EQ(format_zoom_level(1.0), "1");
  EXPECT_EQ(format_zoom_level(2.000000000000001), "2.000000000000001");
  EXPECT_EQ(format_zoom_level(0.5000000000000001), "0.5000000000000001");
}

TEST_F(CommandFixture, BadgeCountArgument) {
  auto main = open("main");
  struct Case {
    Json args;
    std::optional<std::string> call;  // none: the argument error
  };
  // count accepts any signed 64-bit integer, null or absence. 2^63, a fraction, a string and a
  // boolean are argument errors that name count.
  const Case cases[] = {
      {{{"count", 3}}, "set_badge_count:3"},
      {{{"count", -2}}, "set_badge_count:-2"},
      {{{"count", nullptr}}, "set_badge_count:none"},
      {Json::object(), "set_badge_count:none"},
      {{{"count", INT64_MAX}}, "set_badge_count:9223372036854775807"},
      {{{"count", INT64_MIN}}, "set_badge_count:-9223372036854775808"},
      {{{"count", 9223372036854775808ull}}, std::nullopt},
      {{{"count", 1.5}}, std::nullopt},
      {{{"count", "3"}}, std::nullopt},
      {{{"count", true}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Recording the call count first shows that a refused argument reaches no webview call.
    const auto before = main->calls().size();
    auto settled = call("vq_set_badge", c.args);
    ASSERT_TRUE(settled) << c.args;
    EXPECT_EQ(settled->resolved, c.call.has_value()) << c.args << " " << settled->value;
    if (c.call) {
      EXPECT_EQ(main->calls().back(), *c.call);
      EXPECT_EQ(settled->value, Json(nullptr));
    } else {
      EXPECT_EQ(main->calls().size(), before) << "nothing of the command ran";
      EXPECT_NE(settled->value.get<std::string>().find("count"), std::string::npos);
    }
  }
  main->fail("set_badge_count");
  // A failing badge call rejects with the call name and its value.
  EXPECT_EQ(rejected("vq_set_badge", {{"count", 1}}), "set_badge_count:1 failed");
}

TEST_F(CommandFixture, PrintAndClearCacheAskTheMainWebView) {
  auto main = open("main");
  open("splash");  // whichever window calls, the main window acts
  EXPECT_EQ(resolved("vq_print"), Json(nullptr));
  EXPECT_EQ(resolved("vq_clear_cache"), Json(nullptr));
  EXPECT_EQ(main->calls(), (std::vector<std::string>{"print", "clear_browsing_data"}));
  // finish_clearing ends the pending clearing, and only then is the reload evaluated.
  ASSERT_TRUE(main->finish_clearing());
  EXPECT_EQ(main->calls(), (std::vector<std::string>{"print", "clear_browsing_data",
                                                     "eval:window.location.reload()"}));
  EXPECT_TRUE(fx.backend->window("splash")->calls().empty());

  main->fail("clear_browsing_data");
  // A refused clearing rejects at once and leaves no reload to run.
  EXPECT_EQ(rejected("vq_clear_cache"), "clear_browsing_data failed");
  EXPECT_EQ(main->calls_starting("eval:").size(), 1u) << "no reload after a refused clearing";
  main->fail("print");
  EXPECT_EQ(rejected("vq_print"), "print failed");
}

TEST_F(CommandFixture, ClearCacheIgnoresAFailedReload) {
  auto main = open("main");
  main->fail("eval");
  // A failing reload script does not turn the resolved clear into an error.
  EXPECT_EQ(resolved("vq_clear_cache"), Json(nullptr));
  EXPECT_TRUE(main->finish_clearing());
}

TEST_F(CommandFixture, ClearCacheReloadsOnceTheClearingEndsFailedOrNot) {
  auto main = open("main");
  testing::with_app_log(fx.app, [&] {
    // Two clearings under way; each reloads when it ends, the failed one too.
    EXPECT_EQ(resolved("vq_clear_cache"), Json(nullptr));
    EXPECT_EQ(resolved("vq_clear_cache"), Json(nullptr));
    EXPECT_TRUE(main->calls_starting("eval:").empty());
    EXPECT_TRUE(main->finish_clearing(platform::Error{"disk full"}));
    EXPECT_EQ(main->calls_starting("eval:").size(), 1u);
    EXPECT_TRUE(main->finish_clearing());
    EXPECT_EQ(main->calls_starting("eval:"),
              (std::vector<std::string>(2, "eval:window.location.reload()")));
    // The main window gone meanwhile: nothing to reload, nothing breaks.
    EXPECT_EQ(resolved("vq_clear_cache"), Json(nullptr));
    (void)main->destroy();
    EXPECT_TRUE(main->finish_clearing());
  });
  // Only the clearing that ended with an error writes a log line.
  EXPECT_EQ(log(), "[vq-desktop] Clear cache failed: disk full\n");
}

TEST_F(CommandFixture, RetryEscapeHatchRevealsTheMainWindowWhenTheSplashStays) {
  auto main = open("main");
  auto splash = open("splash");
  testing::with_app_log(fx.app, [&] {
    EXPECT_EQ(resolved("vq_reload_main"), Json(nullptr));
    EXPECT_EQ(main->calls(), std::vector<std::string>{"eval:window.location.reload()"});
    auto& runtime = fx.backend->fake_runtime();
    // The grace is six seconds. At 5999 ms nothing has happened; one millisecond later main is
    // shown and focused and the splash is destroyed.
    runtime.advance(5999ms);
    EXPECT_FALSE(splash->destroyed());
    EXPECT_EQ(main->calls().size(), 1u);
    runtime.advance(1ms);
    EXPECT_EQ(main->calls(),
              (std::vector<std::string>{"eval:window.location.reload()", "show", "set_focus"}));
    EXPECT_TRUE(splash->destroyed());
  });
  EXPECT_EQ(log(),
            "[vq-desktop] Retry escape hatch: page-load did not fire within grace; revealing main "
            "window\n");
}

TEST_F(CommandFixture, RetryEscapeHatchDoesNothingOnceTheSplashIsGone) {
  auto main = open("main");
  auto splash = open("splash");
  testing::with_app_log(fx.app, [&] {
    EXPECT_EQ(resolved("vq_reload_main"), Json(nullptr));
    fx.backend->fake_runtime().advance(2s);
    (void)fx.app->get_window("splash")->destroy();
    // With the splash gone before the grace ran out, the timer leaves main alone and logs nothing.
    fx.backend->fake_runtime().advance(10s);
    EXPECT_EQ(main->calls(), std::vector<std::string>{"eval:window.location.reload()"});
  });
  EXPECT_EQ(log(), "");
}

TEST_F(CommandFixture, RetryAndClearCacheReloadAPageThatCannotRunScriptsNatively) {
  auto main = open("main");
  open("splash");
  // With page answers off, both reload paths use navigate:reload instead of evaluating
  // window.location.reload().
  main->set_page_answers(false);
  EXPECT_EQ(resolved("vq_reload_main"), Json(nullptr));
  // The escape-hatch task is still waiting on its timer.
  EXPECT_EQ(fx.backend->fake_runtime().live_tasks(), 1u) << "the escape hatch waits";
  EXPECT_EQ(resolved("vq_clear_cache"), Json(nullptr));
  ASSERT_TRUE(main->finish_clearing());
  EXPECT_EQ(main->calls(), (std::vector<std::string>{"navigate:reload", "clear_browsing_data",
                                                     "navigate:reload"}));
  main->fail("navigate");
  // A failing navigate rejects the retry with the call's name.
  EXPECT_EQ(rejected("vq_reload_main"), "navigate:reload failed");
}

TEST_F(CommandFixture, ReloadThatCannotRunStartsNoEscapeHatch) {
  auto main = open("main");
  open("splash");
  main->fail("eval");
  // The timer starts only once the reload has run, so a failed eval leaves no live task.
  EXPECT_EQ(rejected("vq_reload_main"), "eval:window.location.reload() failed");
  EXPECT_EQ(fx.backend->fake_runtime().live_tasks(), 0u);
}

TEST_F(CommandFixture, RequestExitDestroysTheMainWindowAndEnds) {
  auto main = open("main");
  EXPECT_EQ(resolved("vq_request_exit"), Json(nullptr));
  EXPECT_TRUE(main->destroyed());
  // Exit code 0 is requested whether or not main exists.
  EXPECT_EQ(fx.backend->exit_code(), 0);
}

TEST_F(CommandFixture, RequestExitWithoutMainWindowStillEnds) {
  EXPECT_EQ(resolved("vq_request_exit"), Json(nullptr));
  EXPECT_EQ(fx.backend->exit_code(), 0);
}

TEST_F(CommandFixture, PendingDeepLinkIsTakenOnce) {
  {
    // The path is set under the mutex the state holds for it.
    auto* pending = fx.app->try_state<PendingDeepLink>();
    std::lock_guard lock(pending->mutex);
    pending->path = "/invoices/42?tab=lines";
  }
  testing::with_app_log(fx.app, [&] {
    EXPECT_EQ(resolved("vq_take_pending_deep_link"), Json("/invoices/42?tab=lines"));
    // The first take empties the state, so the second resolves with null; only the first take is
    // logged.
    EXPECT_EQ(resolved("vq_take_pending_deep_link"), Json(nullptr));
  });
  EXPECT_EQ(log(), "[vq-desktop] Cold-start deep link consumed: /invoices/42?tab=lines\n");
}

TEST_F(CommandFixture, ShortcutsWindowIsBuiltOnceAndBroughtForward) {
  EXPECT_EQ(resolved("vq_open_shortcuts"), Json(nullptr));
  auto first = fx.backend->window("shortcuts");
  ASSERT_TRUE(first);
  const auto& options = first->options();
  EXPECT_EQ(options.title, "Keyboard Shortcuts");
  EXPECT_EQ(options.content.kind, platform::WebContent::Kind::embedded);
  EXPECT_EQ(options.content.target, "shortcuts.html");
  EXPECT_EQ(options.inner_size.width, 520);
  EXPECT_EQ(options.inner_size.height, 620);
  EXPECT_FALSE(options.resizable);
  EXPECT_TRUE(options.centered);
  EXPECT_TRUE(options.visible);

  // A second open finds the live window and shows and focuses it instead of building another.
  EXPECT_EQ(resolved("vq_open_shortcuts"), Json(nullptr));
  EXPECT_EQ(fx.backend->windows().size(), 1u);
  EXPECT_EQ(first->calls(), (std::vector<std::string>{"show", "set_focus"}));

  (void)fx.app->get_window("shortcuts")->close();
  EXPECT_EQ(resolved("vq_open_shortcuts"), Json(nullptr));
  EXPECT_EQ(fx.backend->windows().size(), 2u) << "built anew after a close";
}

TEST_F(CommandFixture, ShortcutsWindowThatCannotBeBuiltIsTheError) {
  // The backend refuses to build the shortcuts window, and its error becomes the rejection.
  fx.backend->fail_window("shortcuts");
  EXPECT_FALSE(rejected("vq_open_shortcuts").empty());
}

TEST_F(CommandFixture, ShortcutsWindowIgnoresFailuresOfAnOpenOne) {
  EXPECT_EQ(resolved("vq_open_shortcuts"), Json(nullptr));
  // Failures of show or set_focus on an already open window are ignored.
  fx.backend->window("shortcuts")->fail("show");
  fx.backend->window("shortcuts")->fail("set_focus");
  EXPECT_EQ(resolved("vq_open_shortcuts"), Json(nullptr));
}

class SavePdf : public CommandFixture {
 protected:
  // The file name has a space in it, and its folder is created only by the tests that need it.
  std::filesystem::path target() const { return dir.path() / "out" / "invoice 42.pdf"; }
};

TEST_F(SavePdf, WritesExactlyTheBytesWhereTheUserChose) {
  std::filesystem::create_directories(target().parent_path());
  // The fake dialog answers with this path; the filename argument is only the suggested name.
  fx.backend->answer_save_dialog(std::optional(target()));
  EXPECT_EQ(
      resolved("vq_save_pdf", {{"filename", "INV-42.pdf"}, {"data", {37, 80, 68, 70, 0, 255}}}),
      Json(true));
  EXPECT_EQ(testing::read_file(target()), std::string("%PDF\0\xff", 6));
  ASSERT_EQ(fx.backend->save_dialogs().size(), 1u);
  const auto dialog = fx.backend->save_dialogs()[0];
  EXPECT_EQ(dialog.suggested_name, "INV-42.pdf");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "PDF");
  EXPECT_EQ(dialog.filters[0].extensions, std::vector<std::string>{"pdf"});

  // A second save over the same file replaces all of it; empty data is a document too.
  fx.backend->answer_save_dialog(std::optional(target()));
  EXPECT_EQ(resolved("vq_save_pdf", {{"filename", ""}, {"data", Json::array()}}), Json(true));
  EXPECT_EQ(testing::read_file(target()), "");
  EXPECT_EQ(fx.backend->save_dialogs()[1].suggested_name, "");
}

TEST_F(SavePdf, CancelWritesNothing) {
  // No answer is queued, so the dialog comes back cancelled and the command resolves false.
  EXPECT_EQ(resolved("vq_save_pdf", {{"filename", "a.pdf"}, {"data", {1}}}), Json(false));
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(SavePdf, BadArgumentsStopBeforeAnyDialog) {
  // Values outside 0 to 255, fractions, null and non-array data all fail. The error quotes the bad
  // key in backticks and names the command.
  const std::pair<Json, const char*> cases[] = {
      {{{"data", {1}}}, "filename"},
      {{{"filename", 7}, {"data", {1}}}, "filename"},
      {{{"filename", "a.pdf"}}, "data"},
      {{{"filename", "a.pdf"}, {"data", "%PDF"}}, "data"},
      {{{"filename", "a.pdf"}, {"data", {1, 256}}}, "data"},
      {{{"filename", "a.pdf"}, {"data", {300}}}, "data"},
      {{{"filename", "a.pdf"}, {"data", {-1}}}, "data"},
      {{{"filename", "a.pdf"}, {"data", {1.5}}}, "data"},
      {{{"filename", "a.pdf"}, {"data", {nullptr}}}, "data"},
      // The file name is read first: its error wins and the data is not looked at.
      {{{"data", "not bytes"}}, "filename"},
  };
  for (const auto& [args, key] : cases) {
    const std::string error = rejected("vq_save_pdf", args);
    EXPECT_NE(error.find(std::string("`") + key + "`"), std::string::npos) << args << ": " << error;
    EXPECT_NE(error.find("vq_save_pdf"), std::string::npos) << error;
  }
  // No case reached the save dialog.
  EXPECT_TRUE(fx.backend->save_dialogs().empty());
}

TEST_F(SavePdf, DialogAndFileSystemErrorsArePassedOn) {
  fx.backend->answer_save_dialog(platform::Error{"the chosen location is not a local file"});
  // A dialog error passes through unchanged.
  EXPECT_EQ(rejected("vq_save_pdf", {{"filename", "a.pdf"}, {"data", {1}}}),
            "the chosen location is not a local file");
  fx.backend->answer_save_dialog(std::optional(dir.path() / "missing-folder" / "a.pdf"));
  // A missing parent folder is not created; the file system's error text becomes the rejection.
  EXPECT_EQ(rejected("vq_save_pdf", {{"filename", "a.pdf"}, {"data", {1}}}),
            "No such file or directory");
}

TEST(SavePdfWithoutDialogs, IsTheComponentsError) {
  testing::TempDir dir;
  // An app built without components has no dialogs, so the command rejects with the component's
  // message.
  auto bare = platform::fake::make_fake_app(dir.path());
  auto [request, settled] =
      testing::page_call("vq_save_pdf", {{"filename", "a.pdf"}, {"data", {1}}}, "main", "");
  ASSERT_TRUE(dispatch_command(bare.app, std::move(request)));
  bare.backend->fake_runtime().run_until_idle();
  EXPECT_EQ(*settled, (Settled{false, "dialogs are not set up"}));
}

}  // namespace
}  // namespace shell
