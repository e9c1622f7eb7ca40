#pragma once

#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/url/url.hpp"

namespace shell {

inline constexpr char DEEP_LINK_SCHEME[] = "quorvanta-einvoice";

// The in-app path ("/en/…" or "/ar/…", with query and fragment) that a link
// of the application's scheme names; none for any other scheme.
std::optional<std::string> deep_link_to_path(const platform::url::Url& url);

// The kept path, leaving PendingDeepLink empty.
std::optional<std::string> take_pending_deep_link(const platform::App& app);

}  // namespace shell
