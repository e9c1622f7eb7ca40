#pragma once

#include <string>

#include "platform/url/url.hpp"

namespace shell {

// The origin of QUORVANTA_WEB_URL, serialized ("https://app.example").
std::string web_app_origin();

// Whether `url` is of the web application's own origin.
bool is_web_app_url(const platform::url::Url& url);

}  // namespace shell
