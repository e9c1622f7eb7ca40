#include "windows/page_script.hpp"

namespace shell {

platform::WindowOptions register_page_script(platform::WindowOptions builder) {
  builder.main_frame_scripts.emplace_back(MAIN_PAGE_SCRIPT);
  return builder;
}

}  // namespace shell
