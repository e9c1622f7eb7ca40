/*
 * Describes the URL-opener component for the command layer. Its one handled command, open_url,
 * reads a `url` argument and passes it to open_url for the calling window. Two more command names
 * are listed with no handler here. A manifest hook adds a permission for http, https and mailto
 * URLs to the default set, and opener_surface bundles these with the component's page script.
 */
#include <array>

#include "platform/components/framework_command.hpp"
#include "platform/components/url_opener.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_args.hpp"

namespace platform {

// Compiled in from page_api/opener.js.
extern const std::string_view OPENER_PAGE_API;

namespace {

void open(App& app, const CommandCall& call) {
  auto url = args::string(call.args, call.name, "url");
  if (!url) return settle(call, url.error());
  auto window = app.get_window(call.window_label);
  if (!window) return settle(call, Error{"the calling window is gone"});
  auto opened = open_url(app, *window, *url);
  settle(call, opened ? Result<Json>(nullptr) : Result<Json>(opened.error()));
}

constexpr std::array COMMANDS = {
    FrameworkCommand{"open_url", open},
    outside_default_set("open_path"),
    FrameworkCommand{"reveal_item_in_dir"},
};

// The default set allows web and mail links as well.
void extend_manifest(acl::Manifest& manifest) {
  acl::Permission urls;
  urls.identifier = "allow-default-urls";
  urls.scope.emplace();
  urls.scope->allowed =
      std::vector<Json>{Json::object({{"url", "http://*"}}), Json::object({{"url", "https://*"}}),
                        Json::object({{"url", "mailto:*"}})};
  // The identifier is read here, before `urls` is moved into the map on the next line; swapping
  // the two would push a moved-from string.
  manifest.default_set->permissions.push_back(urls.identifier);
  manifest.permissions.insert_or_assign(urls.identifier, std::move(urls));
}

}  // namespace

ComponentSurface opener_surface() {
  return {.key = "opener",
          .commands = COMMANDS,
          .extend_manifest = extend_manifest,
          .page_api = OPENER_PAGE_API};
}

}  // namespace platform
