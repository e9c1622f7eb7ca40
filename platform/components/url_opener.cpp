/*
 * Checks, in order, that the component is registered, the text parses, and the scheme is http,
 * https or mailto. It then consumes the window's pending user activation, and only after all that
 * opens the parsed href.
 */
#include "platform/components/url_opener.hpp"

#include "platform/core/app.hpp"

namespace platform {

bool may_open_from_page(const url::Url& url) {
  const std::string& scheme = url.scheme();
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

Result<void> open_url(const App& app, const Window& window, std::string_view url) {
  if (!app.component<component::UrlOpener>()) return Error{"the URL opener is not set up"};
  auto parsed = url::Url::parse(url);
  if (!parsed) return Error{"not a URL: " + std::string(url)};
  if (!may_open_from_page(*parsed))
    return Error{"URLs with the scheme `" + parsed->scheme() + "` are not opened"};
  // Activation is taken after the other checks, so a refused URL does not spend the user's click.
  if (!window.impl().take_user_activation())
    return Error{"a URL is opened only in answer to a user action in the page"};
  return window.impl().open_uri(parsed->href());
}

}  // namespace platform
