#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/acl/access_table.hpp"

namespace shell {

// The shell's own commands, in the order of the command table.
inline constexpr std::array<std::string_view, 14> SHELL_COMMANDS = {
    "vq_print",         "vq_save_pdf",      "vq_zoom_in",
    "vq_zoom_out",      "vq_zoom_reset",    "vq_take_pending_deep_link",
    "vq_set_badge",     "vq_request_exit",  "vq_show_context_menu",
    "vq_clear_cache",   "vq_reload_main",   "vq_open_shortcuts",
    "vq_get_autostart", "vq_set_autostart",
};

// The allow and the deny permission of each shell command; nothing else.
platform::acl::Manifest shell_manifest();

// Every manifest the context carries: the framework's and the shell's.
platform::acl::Manifests app_manifests();

// What the main and the splash window may call; the shortcut window has no
// capability at all.
std::vector<platform::acl::Capability> window_capabilities();

}  // namespace shell
