#include "platform/components/page_api_scripts.hpp"

#include <array>

namespace platform {

// Compiled in from page_api/*.js. Each text adds one frozen part to
// window.__DESKTOP__; a part's calls are commands of its component, checked
// like any other.
extern const std::string_view FRAMEWORK_PAGE_API;
extern const std::string_view AUTOSTART_PAGE_API;
extern const std::string_view DEEP_LINK_PAGE_API;
extern const std::string_view DIALOG_PAGE_API;
extern const std::string_view FS_PAGE_API;
extern const std::string_view GLOBAL_SHORTCUT_PAGE_API;
extern const std::string_view NOTIFICATION_PAGE_API;
extern const std::string_view OPENER_PAGE_API;
extern const std::string_view WINDOW_STATE_PAGE_API;

std::span<const std::string_view> page_api_scripts() {
  // Filled on first use: the texts live in other translation units.
  static const std::array<std::string_view, 9> scripts = {
      FRAMEWORK_PAGE_API,    AUTOSTART_PAGE_API, DEEP_LINK_PAGE_API,
      DIALOG_PAGE_API,       FS_PAGE_API,        GLOBAL_SHORTCUT_PAGE_API,
      NOTIFICATION_PAGE_API, OPENER_PAGE_API,    WINDOW_STATE_PAGE_API,
  };
  return scripts;
}

}  // namespace platform
