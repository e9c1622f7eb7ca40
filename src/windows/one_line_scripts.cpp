#include "windows/one_line_scripts.hpp"

namespace shell {

std::string location_replace_script(std::string_view url) {
  std::string script = "window.location.replace('";
  for (char c : url) {
    if (c == '\'') script += '\\';
    script += c;
  }
  script += "')";
  return script;
}

}  // namespace shell
