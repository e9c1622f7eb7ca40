// The framework's window, web-view and dialog commands as a page calls them,
// on the real backend.
#include <gtk/gtk.h>

#include <filesystem>

#include "harness.hpp"
#include "platform/base/json.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"
#include "tests/common/loopback.hpp"
#include "tests/common/temp_dir.hpp"

namespace gtk_test {
namespace {

using platform::Json;

// The page reports { loaded: true } as soon as its script runs, so each test waits for the
// "loaded" key before it calls commands through the page.
const char REPORTING_PAGE[] =
    "<!DOCTYPE html><script>__DESKTOP__.core.invoke('test.report', { loaded: true })</script>";

// Runs `command` in the window's page and reports how it settled under `key`.
void call_from_page(const platform::Window& window, const std::string& key,
                    const std::string& command, const Json& args = Json::object()) {
  // Json(command).dump() writes the command name as a quoted JS string and args.dump() writes the
  // arguments as an object literal, but `key` goes in unquoted, so it must be a plain identifier.
  // Either outcome comes back as { key: { resolved: v } } or { key: { rejected: e } }.
  const std::string script = "__DESKTOP__.core.invoke(" + Json(command).dump() + ", " +
                             args.dump() +
                             ").then((v) => __DESKTOP__.core.invoke('test.report', { " + key +
                             ": { resolved: v } }), (e) => __DESKTOP__.core.invoke("
                             "'test.report', { " +
                             key + ": { rejected: e } }));";
  // eval only starts the script; the outcome arrives later as a report, which settled() reads.
  ASSERT_TRUE(window.eval(script));
}

Json settled(const std::string& label, const std::string& key) {
  auto report = wait_for_report(label, key);
  // A missing report becomes the string "no report", so an EXPECT_EQ against the expected object
  // fails with a readable value instead of reading an empty result.
  return report ? report->args[key] : Json("no report");
}

TEST(PlatformCommands, APageHidesAndShowsItsWindow) {
  server().serve("/shown.html", "text/html", REPORTING_PAGE);
  auto options = page_window(unique_name("hide-show"), server().url("/shown.html"));
  // The window starts shown so its X window is mapped first; the test then checks the real map
  // state as well as each command's answer.
  options.visible = true;
  auto window = build(options);
  auto x_window = wait_for_x_window(options.title);
  ASSERT_TRUE(x_window);
  ASSERT_TRUE(wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; }));
  ASSERT_TRUE(wait_for_report(options.label, "loaded"));

  call_from_page(window, "hidden", "window.hide");
  // Both window commands resolve with null, that is { resolved: null }.
  EXPECT_EQ(settled(options.label, "hidden"), Json({{"resolved", nullptr}}));
  EXPECT_TRUE(wait_for_facts(*x_window, [](const XWindowFacts& f) { return !f.mapped; }));
  call_from_page(window, "shown", "window.show");
  EXPECT_EQ(settled(options.label, "shown"), Json({{"resolved", nullptr}}));
  EXPECT_TRUE(wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; }));
}

TEST(PlatformCommands, APageZoomsItsWebView) {
  server().serve("/zoom.html", "text/html", REPORTING_PAGE);
  const std::string label = unique_name("zoom");
  auto window = build(page_window(label, server().url("/zoom.html")));
  ASSERT_TRUE(wait_for_report(label, "loaded"));
  call_from_page(window, "zoomed", "webview.set_zoom", {{"value", 2}});
  EXPECT_EQ(settled(label, "zoomed"), Json({{"resolved", nullptr}}));
  // innerWidth is in CSS pixels, so it reflects the zoom just applied rather than the window's
  // size in device pixels.
  ASSERT_TRUE(window.eval("__DESKTOP__.core.invoke('test.report', { width: innerWidth })"));
  auto width = wait_for_report(label, "width");
  ASSERT_TRUE(width);
  EXPECT_EQ(width->args["width"], 320);
}

// The platform's chooser, in this process, once it has read the folder it
// shows: GtkFileChooserNative falls back to a GtkFileChooserDialog where no
// portal runs, and that dialog drops a Save pressed before then for good.
GtkWidget* open_chooser() {
  GtkWidget* found = nullptr;
  // GTK widgets belong to the main thread, so the toplevels are searched there and the caller
  // waits for the result.
  platform::gtk::run_on_main_and_wait([&] {
    // The list is freed below with g_list_free, which frees the list cells only and leaves the
    // windows alone.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
      if (!GTK_IS_FILE_CHOOSER_DIALOG(item->data) ||
          !gtk_widget_get_visible(GTK_WIDGET(item->data)))
        continue;
      // A null folder means the dialog has not read its folder yet, so it is skipped and the
      // caller polls again; GCharPtr frees the returned string.
      platform::gtk::GCharPtr folder(
          gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(item->data)));
      // If several dialogs qualify, the last one in the list is returned.
      if (folder) found = GTK_WIDGET(item->data);
    }
    g_list_free(windows);
  });
  return found;
}

TEST(PlatformCommands, ASaveDialogAnswersTheChosenPathOrNull) {
  test_common::TempDir dir;
  server().serve("/save.html", "text/html", REPORTING_PAGE);
  const std::string label = unique_name("save");
  auto window = build(page_window(label, server().url("/save.html")));
  ASSERT_TRUE(wait_for_report(label, "loaded"));
  const std::filesystem::path chosen = dir.path() / "INV-42.pdf";

  call_from_page(window, "saved", "dialog.save",
                 {{"defaultPath", chosen.string()},
                  {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}});
  GtkWidget* chooser = nullptr;
  // The assignment inside the predicate keeps the chooser it found for the response sent below.
  ASSERT_TRUE(wait_until([&] { return (chooser = open_chooser()) != nullptr; }));
  platform::gtk::run_on_main_and_wait(
      [&] { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT); });
  EXPECT_EQ(settled(label, "saved"), Json({{"resolved", chosen.string()}}));
  // The command only answers a path; it creates no file there.
  EXPECT_FALSE(std::filesystem::exists(chosen));

  // With no defaultPath or filters, Cancel still resolves, with null rather than a rejection.
  call_from_page(window, "cancelled", "dialog.save", Json::object());
  ASSERT_TRUE(wait_until([&] { return (chooser = open_chooser()) != nullptr; }));
  platform::gtk::run_on_main_and_wait(
      [&] { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL); });
  EXPECT_EQ(settled(label, "cancelled"), Json({{"resolved", nullptr}}));
}

}  // namespace
}  // namespace gtk_test
