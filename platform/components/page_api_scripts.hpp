#pragma once

#include <span>
#include <string_view>

namespace platform {

// What each page gets on top of the page API object the web process makes:
// the framework's own part first, then each component's text in the
// components' order (start at login, deep links, dialogs, file access, global
// shortcuts, notifications, the URL opener, window state). Each does nothing
// without the page API.
std::span<const std::string_view> page_api_scripts();

}  // namespace platform
