#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "platform/core/context.hpp"

namespace platform::gtk {

// The scheme of the embedded pages: app://localhost/<path>.
inline constexpr char APP_SCHEME[] = "app";
inline constexpr char APP_ORIGIN[] = "app://localhost";

// The URL of an embedded file, by its path without the leading "/".
std::string embedded_page_url(std::string_view path);

// Whether `url` is one of the embedded pages.
bool is_app_page(std::string_view url);

// Serves `context`'s embedded files on `web_context` under the app scheme,
// which only pages of that scheme may load or frame. `context` must outlive
// `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace platform::gtk
