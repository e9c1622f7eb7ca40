#pragma once

#include <string_view>

#include "platform/base/result.hpp"
#include "platform/url/url.hpp"

namespace platform {

class App;
class Window;

// Whether a URL that page content supplied may leave for the desktop: web and
// mail links only (http, https, mailto). Local files, network shares,
// scripts, data, blank pages and every other scheme, the shell's own
// included, stay refused, as browsers refuse them.
bool may_open_from_page(const url::Url& url);

// The URL-opener component: opens `url` with the desktop's default handler
// for its scheme, a web address in the default browser, launched from
// `window`'s screen. An error when the component is not registered, the text
// is not a URL or may_open_from_page refuses it, and when the user has not
// acted in `window`'s page since the last open: one click, one launch, as
// browsers allow for external protocols, however often a handler asks.
// Returns once the launch is on its way, not when the handler has started.
Result<void> open_url(const App& app, const Window& window, std::string_view url);

}  // namespace platform
