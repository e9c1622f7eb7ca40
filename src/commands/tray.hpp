#pragma once

#include <optional>
#include <string>

#include "platform/components/tray.hpp"
#include "platform/core/app.hpp"

namespace shell {

inline constexpr char TRAY_ID[] = "vq_tray";
inline constexpr char TRAY_TOOLTIP[] = "Quorvanta E-Invoice";
inline constexpr char TRAY_SHOW_ID[] = "vq_tray_show";
inline constexpr char TRAY_HIDE_ID[] = "vq_tray_hide";
inline constexpr char TRAY_AUTOSTART_ID[] = "vq_tray_autostart";
inline constexpr char TRAY_QUIT_ID[] = "vq_tray_quit";

// The tray menu's "Launch at Login" item, managed state (tray_autostart_item)
// so that the menu handler can read its mark and put it back.
struct TrayAutostartItem {
  platform::CheckMenuItem item;
};

// The tray icon's builder with its id and nothing else set.
platform::TrayIconBuilder new_tray_builder();
platform::TrayIconBuilder set_tray_tooltip(platform::TrayIconBuilder builder);
// The configuration's default window icon, or the asset-not-found error.
platform::Result<platform::Image> tray_icon_image(const std::optional<platform::Image>& icon);

// The tray icon with its menu and handlers. Main thread, in the setup hook.
platform::Result<void> build_tray(platform::App& app);

// Main thread, one event at a time; failures are ignored.
void handle_tray_menu_event(platform::AppHandle app, const std::string& id);
void handle_tray_icon_event(const platform::TrayIcon& tray, const platform::TrayIconEvent& event);

}  // namespace shell
