/*
 * Checks the login-start component in two ways. One test checks the desktop entry text it renders
 * from a name and an argument list. The others run the vq_get_autostart and vq_set_autostart
 * commands through dispatch on a fake app rooted in a temporary folder. Each command call turns a
 * page call into a request, dispatches it, drains the fake runtime and reads how the call settled.
 * The entry file sits under the temporary folder's .config/autostart, named after the test
 * identifier, so tests can seed it or check for it directly.
 */
#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "platform/components/autostart.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::Json;

TEST(AutostartEntry, QuotesTheCommandAsDesktopEntriesAsk) {
  // The arguments hold the characters the Exec key treats specially: a space in the path, a dollar
  // sign, a percent sign, a double quote, a backslash and a backtick.
  platform::Autostart autostart(
      "/unused", "Quorvanta",
      {"/opt/Quorvanta E-Invoice/bin/shell", "--x=$HOME", "50%", "a\"b\\c`d"});
  // Each argument is wrapped in double quotes. A quote, backslash, dollar or backtick first gets a
  // backslash, then every backslash is doubled for string escaping, and a percent sign is doubled.
  // So `$HOME` becomes `\\$HOME`, `\` becomes four backslashes, and `50%` becomes `50%%`.
  EXPECT_EQ(autostart.entry_text(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quorvanta\n"
            "Exec=\"/opt/Quorvanta E-Invoice/bin/shell\" \"--x=\\\\$HOME\" \"50%%\" "
            "\"a\\\\\"b\\\\\\\\c\\\\`d\"\n"
            "X-GNOME-Autostart-enabled=true\n");
}

class AutostartCommands : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Built with the component registered; tests that need an app without it call make(false).
  platform::fake::FakeApp fx = make(true);

  // dir is declared before fx, so its path already exists when fx's initializer calls make.
  platform::fake::FakeApp make(bool registered) {
    platform::AppContext context;
    context.config.identifier = testing::TEST_IDENTIFIER;
    context.config.product_name = "QuorvANta UAE FTA e-invoicing";
    platform::AppConfig config;
    if (registered) config.components.push_back(platform::component::Autostart{});
    return platform::fake::make_fake_app(dir.path(), std::move(context), std::move(config));
  }

  std::filesystem::path entry() const {
    return dir.path() / ".config" / "autostart" /
           (std::string(testing::TEST_IDENTIFIER) + ".desktop");
  }

  // Gives {false, "unsettled"} when nothing settled the call once the runtime went idle, so a hung
  // command fails the comparison instead of reading an empty result.
  std::pair<bool, Json> call(platform::fake::FakeApp& app, const std::string& name,
                             Json args = Json::object()) {
    auto [request, settled] = testing::page_call(name, std::move(args), "main", "");
    EXPECT_TRUE(dispatch_command(app.app, std::move(request)));
    app.backend->fake_runtime().run_until_idle();
    if (!*settled) return {false, Json("unsettled")};
    return {(*settled)->resolved, (*settled)->value};
  }
  std::pair<bool, Json> call(const std::string& name, Json args = Json::object()) {
    return call(fx, name, std::move(args));
  }
};

TEST_F(AutostartCommands, SetThenGetReadsBack) {
  EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(false)));
  EXPECT_EQ(call("vq_set_autostart", {{"enabled", true}}), std::pair(true, Json(nullptr)));
  EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(true)));
  const std::string text = testing::read_file(entry());
  EXPECT_NE(text.find("Name=QuorvANta UAE FTA e-invoicing\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\""), std::string::npos);
  EXPECT_EQ(call("vq_set_autostart", {{"enabled", false}}), std::pair(true, Json(nullptr)));
  // Disabling removes the entry file rather than rewriting it.
  EXPECT_FALSE(std::filesystem::exists(entry()));
  EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(false)));
  EXPECT_EQ(call("vq_set_autostart", {{"enabled", false}}), std::pair(true, Json(nullptr)))
      << "turning off what is off is no error";
}

TEST_F(AutostartCommands, EnableIsAskedEvenWhenTheEntryIsThere) {
  // An entry the user turned off in the session settings is on again after an enable.
  testing::write_file(entry(), "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n");
  // Hidden=true makes the existing entry read as off, so the enable below has to rewrite the file
  // rather than skip it because it exists.
  EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(false)));
  EXPECT_EQ(call("vq_set_autostart", {{"enabled", true}}), std::pair(true, Json(nullptr)));
  EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(true)));
}

TEST_F(AutostartCommands, EntriesTurnedOffReadAsOff) {
  const char* off[] = {
      "[Desktop Entry]\nHidden=true\n",
      "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n",
      "[Desktop Entry]\n Hidden = true \n",
  };
  // The third text has spaces around key and value, which the reader trims before comparing.
  for (const char* text : off) {
    testing::write_file(entry(), text);
    EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(false))) << text;
  }
  // Hidden=true under a group other than [Desktop Entry] does not count, so this entry still reads
  // as on.
  testing::write_file(entry(), "[Desktop Entry]\nExec=x\n[Desktop Action other]\nHidden=true\n");
  EXPECT_EQ(call("vq_get_autostart"), std::pair(true, Json(true)));
}

TEST_F(AutostartCommands, OnlyABooleanIsAccepted) {
  // A string, a number and null are each refused with an error that names the key; a missing key
  // is checked after the loop.
  for (Json value : {Json("true"), Json(1), Json(nullptr)}) {
    auto [ok, error] = call("vq_set_autostart", {{"enabled", value}});
    EXPECT_FALSE(ok) << value;
    EXPECT_NE(error.get<std::string>().find("enabled"), std::string::npos) << error;
  }
  EXPECT_FALSE(call("vq_set_autostart").first);
  // None of the refused calls wrote an entry.
  EXPECT_FALSE(std::filesystem::exists(entry()));
}

TEST_F(AutostartCommands, TheComponentsErrorsArePassedOn) {
  // The autostart folder's place is taken by a file.
  testing::write_file(dir.path() / ".config" / "autostart", "not a folder");
  auto [ok, error] = call("vq_set_autostart", {{"enabled", true}});
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.get<std::string>().empty());

  // Without the registered component, the get command rejects with the component's fixed message.
  auto bare = make(false);
  EXPECT_EQ(call(bare, "vq_get_autostart"), std::pair(false, Json("start at login is not set up")));
}

}  // namespace
}  // namespace shell
