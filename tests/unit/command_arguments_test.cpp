/*
 * Checks the shape of arguments on the whole path a page call takes: the real access table, the
 * real command route including framework commands, and a fake main window. SetUp builds the app
 * with the shell components, dispatch_command as the handler, and zoom, deep link and network
 * state, then opens main. Anything but a JSON object is refused before the command runs, with the
 * command's name in the message. An access refusal is answered before the arguments are looked at.
 */
#include <gtest/gtest.h>

#include <optional>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/build_config.hpp"
#include "context/embedded_assets.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::Json;

// A page call from the main window's web application, on the real access
// table and the real command route, framework commands included.
class CommandArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AppConfig config;
    config.components = testing::shell_components();
    config.command_handler = dispatch_command;
    platform::StateMap state;
    // These are the states the dispatched commands read. Zoom starts at 1.0 so the first test can
    // show it unchanged.
    state.manage(ZoomState(1.0));
    state.manage(PendingDeepLink{});
    state.manage(NetworkState(true));
    fx = platform::fake::make_fake_app(dir.path(),
                                       build_app_context(EMBEDDED_ASSETS, shell_command_names()),
                                       std::move(config), std::move(state));
    ASSERT_TRUE(fx.app->build_window(testing::window_named("main")));
    main = fx.backend->window("main");
  }

  // How the call settled: resolved with its value, or the rejection text.
  std::pair<bool, Json> call(const std::string& name, Json args) {
    // The page sits on the maker app subdomain, which the access table grants to main.
    auto [request, settled] = testing::page_call(
        name, args, "main",
        "https://app." + std::string(build_config::MAKER_DOMAIN) + "/en/invoices");
    fx.app->invoke(std::move(request));
    fx.backend->fake_runtime().run_until_idle();
    // A call that never settled returns an empty pair after this expectation fails.
    EXPECT_TRUE(settled->has_value()) << name << " " << args;
    return settled->has_value() ? std::make_pair((*settled)->resolved, (*settled)->value)
                                : std::pair<bool, Json>{};
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx;
  std::shared_ptr<platform::fake::FakeWindow> main;
};

TEST_F(CommandArguments, AnythingButOneObjectIsRefusedNamingTheCommand) {
  struct Case {
    const char* command;
    Json args;
  };
  // Numbers, arrays, strings, null and booleans are all refused, for shell and framework commands
  // alike, even for a command that takes no arguments.
  const Case cases[] = {
      {"vq_set_badge", 7},
      {"vq_set_badge", Json::array({3})},
      {"vq_set_badge", "3"},
      {"vq_set_badge", nullptr},
      {"vq_set_badge", true},
      {"vq_set_badge", Json::array()},
      {"vq_zoom_in", Json::array()},
      {"vq_set_autostart", Json::array({true})},
      {"event.listen", "vq://theme-change"},
      {"autostart.enable", 1},
      {"deep-link.get_current", Json::array()},
  };
  for (const auto& c : cases) {
    const auto [resolved, value] = call(c.command, c.args);
    EXPECT_FALSE(resolved) << c.command << " " << c.args;
    EXPECT_EQ(value,
              "invalid arguments of command " + std::string(c.command) + ": expected a JSON object")
        << c.args;
  }
  // The fake window recorded no call and zoom stayed at 1.0, so every refusal came before the
  // command body ran.
  EXPECT_TRUE(main->calls().empty()) << "nothing of a refused command ran";
  EXPECT_EQ(fx.app->try_state<ZoomState>()->level, 1.0);
}

TEST_F(CommandArguments, AnObjectReachesTheCommand) {
  EXPECT_EQ(call("vq_set_badge", {{"count", 7}}), std::make_pair(true, Json(nullptr)));
  // An empty object is valid; a missing count clears the badge, recorded as none.
  EXPECT_EQ(call("vq_set_badge", Json::object()), std::make_pair(true, Json(nullptr)));
  EXPECT_EQ(call("event.listen", {{"event", "vq://theme-change"}}),
            std::make_pair(true, Json(nullptr)));
  EXPECT_EQ(main->calls(), (std::vector<std::string>{"set_badge_count:7", "set_badge_count:none"}));
}

TEST_F(CommandArguments, ARefusedCallerHearsTheRefusalWhateverItsArguments) {
  // evil.test is not granted, so the access check answers before the non-object argument is looked
  // at.
  auto [request, settled] = testing::page_call("vq_set_badge", 7, "main", "https://evil.test/");
  fx.app->invoke(std::move(request));
  // No runtime drain is needed: the refusal has settled by the time invoke returns.
  ASSERT_TRUE(settled->has_value());
  EXPECT_EQ(**settled, (testing::Settled{false, Json("command vq_set_badge not allowed")}));
}

}  // namespace
}  // namespace shell
