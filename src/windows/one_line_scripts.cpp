#include "windows/one_line_scripts.hpp"

#include "windows/web_app.hpp"

namespace shell {
namespace {

std::string location_call(std::string_view function, std::string_view url) {
  std::string script = "window.location." + std::string(function) + "('";
  for (char c : url) {
    if (c == '\'') script += '\\';
    script += c;
  }
  script += "')";
  return script;
}

}  // namespace

std::string location_replace_script(std::string_view url) { return location_call("replace", url); }

std::string home_script() { return location_call("assign", web_app_origin() + "/"); }

}  // namespace shell
