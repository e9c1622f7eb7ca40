/*
 * Works out the web application's origin from the build's configured URL, parsing it again on each
 * call, and tests other URLs against that origin.
 */
#include "windows/web_app.hpp"

#include "context/build_config.hpp"

namespace shell {
namespace {

platform::url::Origin origin_of_web_app() {
  auto web = platform::url::Url::parse(build_config::QUORVANTA_WEB_URL);
  return web ? web->origin() : platform::url::Origin{};
}

}  // namespace

std::string web_app_origin() { return origin_of_web_app().serialize(); }

bool is_web_app_url(const platform::url::Url& url) {
  const auto web = origin_of_web_app();
  // An opaque web origin never matches any URL.
  return !web.opaque && url.origin() == web;
}

}  // namespace shell
