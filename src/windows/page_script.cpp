/*
 * Fills the web application's origin into the main page script and adds the result to the main
 * window's top-frame scripts.
 */
#include "windows/page_script.hpp"

#include "platform/base/json.hpp"
#include "windows/web_app.hpp"

namespace shell {
namespace {

constexpr std::string_view ORIGIN_PLACEHOLDER = "\"__VQ_WEB_APP_ORIGIN__\"";

}  // namespace

std::string main_page_script(std::string_view web_app_origin) {
  std::string script(MAIN_PAGE_SCRIPT);
  const auto at = script.find(ORIGIN_PLACEHOLDER);
  // A JSON string is a script's string literal.
  if (at != std::string::npos)
    script.replace(at, ORIGIN_PLACEHOLDER.size(), nlohmann::json(web_app_origin).dump());
  return script;
}

platform::WindowOptions register_page_script(platform::WindowOptions builder) {
  builder.main_frame_scripts.push_back(main_page_script(web_app_origin()));
  return builder;
}

}  // namespace shell
