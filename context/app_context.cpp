#include "context/app_context.hpp"

#include <array>
#include <string>

#include "context/build_config.hpp"
#include "context/command_access.hpp"
#include "context/default_window_icon.hpp"
#include "context/global_api_scripts.hpp"
#include "context/web_app.hpp"
#include "platform/base/panic.hpp"
#include "platform/base/semver.hpp"

namespace shell {
namespace {

// The framework's product name. The windows, menus and tray say
// "Quorvanta E-Invoice" on their own; neither name comes from the other.
// The desktop's notifications carry the display name, as the desktop entry.
constexpr char PRODUCT_NAME[] = "QuorvANta UAE FTA e-invoicing";
constexpr char DISPLAY_NAME[] = "Quorvanta E-Invoice";
constexpr char VERSION[] = "1.0.9";
constexpr char PACKAGE_NAME[] = "quorvanta-einvoice-desktop";
constexpr char DESCRIPTION[] =
    "Quorvanta E-Invoice desktop shell — a thin web-view wrapper around the live e-invoicing "
    "web application.";
constexpr char DEEP_LINK_SCHEME[] = "quorvanta-einvoice";

// The text of several string literals, built at compile time.
template <std::size_t... N>
constexpr auto join(const char (&... parts)[N]) {
  std::array<char, (N + ...) - sizeof...(N)> text{};
  std::size_t at = 0;
  auto append = [&](const char* part, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; ++i) text[at++] = part[i];
  };
  (append(parts, N), ...);
  return text;
}

constexpr auto POLICY = join(                                             //
    "default-src 'self'; ",                                               //
    "script-src 'self'; ",                                                //
    "style-src 'self' 'unsafe-inline'; ",                                 //
    "img-src 'self' data: https://*.", build_config::MAKER_DOMAIN, "; ",  //
    "font-src 'self' data:; ",                                            //
    // The framework's command channel: its own scheme, then its endpoint on
    // the local host over plain http.
    "connect-src 'self' ipc: http://ipc.localhost https://*.", build_config::MAKER_DOMAIN, "; ",
    "object-src 'none'; ",  //
    "base-uri 'self'; ",    //
    "frame-ancestors 'none'");

platform::Json deep_link_settings() {
  return {
      {"desktop", {{"schemes", {DEEP_LINK_SCHEME}}}},
      {"mobile", {{{"host", build_config::WEB_HOST}, {"pathPrefix", {"/"}}}}},
  };
}

}  // namespace

constinit const std::string_view CONTENT_SECURITY_POLICY{POLICY.data(), POLICY.size()};

platform::PackageIdentity make_package_identity(std::string_view version) {
  auto parsed = platform::parse_semantic_version(version);
  if (!parsed)
    platform::panic("package version `" + std::string(version) +
                    "` is not a semantic version: " + parsed.error().message);
  return {PRODUCT_NAME, std::move(parsed).value(), "", DESCRIPTION, PACKAGE_NAME};
}

platform::AppContext build_app_context(platform::EmbeddedAssets assets,
                                       std::span<const std::string_view> commands) {
  platform::CompiledConfig config;
  config.product_name = PRODUCT_NAME;
  config.display_name = DISPLAY_NAME;
  config.version = VERSION;
  config.identifier = build_config::IDENTIFIER;
  config.content_security_policy = std::string(CONTENT_SECURITY_POLICY);
  config.global_api = true;
  config.frontend_dist = "../dist";
  config.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.icns", "icons/icon.ico"};
  config.work_thread_name = "vq-work";
  config.task_thread_name = "vq-task";

  config.components["deep-link"] = deep_link_settings();
  config.components["url-opener"] = platform::Json::object();

  platform::AppContext context;
  context.config = std::move(config);
  context.assets = platform::AssetProvider(assets);
  context.default_window_icon = default_window_icon();
  context.package = make_package_identity(VERSION);
  context.global_api_scripts.assign(GLOBAL_API_SCRIPTS.begin(), GLOBAL_API_SCRIPTS.end());
  context.manifests = app_manifests(commands);
  // The patterns are constants of the build: one that does not compile is a
  // defect of the build, and start-up ends here.
  auto access = platform::acl::resolve(context.manifests, window_capabilities(commands));
  if (!access)
    platform::panic("the command-access table does not resolve: " + access.error().message);
  context.access = std::move(access).value();
  return context;
}

}  // namespace shell
