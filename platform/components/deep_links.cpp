/*
 * Reads the configured deep-link schemes and picks out the launch arguments that are links of
 * those schemes. The scheme list is read from the configuration on each call, and
 * current_deep_link_urls refuses to answer unless the deep-link component is registered.
 */
#include "platform/components/deep_links.hpp"

#include <algorithm>

#include "platform/base/ascii.hpp"
#include "platform/base/json.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/context.hpp"
#include "platform/url/url.hpp"

namespace platform {
// The schemes live at components["deep-link"].desktop.schemes. Any missing or wrongly typed level
// gives an empty list, and non-string array items are skipped.
std::vector<std::string> deep_link_schemes(const AppContext& context) {
  std::vector<std::string> schemes;
  auto entry = context.config.components.find("deep-link");
  if (entry == context.config.components.end()) return schemes;
  const Json& settings = entry->second;
  if (!settings.is_object() || !settings.contains("desktop")) return schemes;
  const Json& desktop = settings["desktop"];
  if (!desktop.is_object() || !desktop.contains("schemes") || !desktop["schemes"].is_array())
    return schemes;
  for (const auto& scheme : desktop["schemes"])
    if (scheme.is_string()) schemes.push_back(scheme.get<std::string>());
  return schemes;
}

namespace {

// The links of the configured schemes among a command line's arguments.
std::vector<std::string> links_among(const App& app, const std::vector<std::string>& args) {
  // The parser gives schemes in lower case; the configuration may not.
  auto schemes = deep_link_schemes(app.context());
  for (auto& scheme : schemes) scheme = ascii_lower(scheme);
  std::vector<std::string> links;
  // Starting at 1 skips the program's own path. Arguments that fail to parse as URLs are dropped
  // silently.
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto url = url::Url::parse(args[i]);
    if (url && std::find(schemes.begin(), schemes.end(), url->scheme()) != schemes.end())
      links.push_back(url->href());
  }
  return links;
}

}  // namespace

Result<std::vector<std::string>> current_deep_link_urls(const App& app) {
  // Without a registration this is an error, not an empty list.
  if (!app.component<component::DeepLinks>()) return Error{"deep links are not set up"};
  return links_among(app, app.backend().launch_arguments());
}

}  // namespace platform
