#pragma once

#include <string>

#include "platform/core/app.hpp"
#include "platform/url/url.hpp"

namespace shell {

// QUORVANTA_WEB_URL followed by "/en/sign-in".
std::string sign_in_url();

// The main window's first URL: a pending or current deep link, the last
// session's page, or the sign-in page. Panics when QUORVANTA_WEB_URL is not
// a valid URL.
platform::url::Url resolve_initial_url(platform::App& app);

}  // namespace shell
