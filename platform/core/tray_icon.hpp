#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/menu.hpp"
#include "platform/core/window.hpp"

namespace platform {

class App;
using AppHandle = std::shared_ptr<App>;

enum class MouseButton { left, right, middle };
enum class MouseButtonState { up, down };

// What the pointer did at a tray icon. A click carries its button and
// whether that was the press (down) or the release (up).
struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  MouseButton button = MouseButton::left;
  MouseButtonState button_state = MouseButtonState::up;
  // Where on the screen, in physical pixels, as far as the desktop tells.
  PhysicalPosition position;
};

// The tray icon that an event came from.
class TrayIcon {
 public:
  TrayIcon(std::string id, AppHandle app) : id_(std::move(id)), app_(std::move(app)) {}
  const std::string& id() const { return id_; }
  const AppHandle& app_handle() const { return app_; }

 private:
  std::string id_;
  AppHandle app_;
};

// Run on the main thread, one event at a time.
using TrayMenuHandler = std::function<void(AppHandle, const std::string& id)>;
using TrayIconHandler = std::function<void(const TrayIcon&, const TrayIconEvent&)>;

// 32-bit RGBA pixels, not premultiplied, rows from the top; owned.
struct IconPixels {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Everything the builder hands the backend.
struct TrayIconOptions {
  std::string id;
  std::optional<std::string> tooltip;
  std::optional<IconPixels> icon;
  std::optional<Menu> menu;
  // A left click opens the menu (and reaches no icon handler) when on.
  bool menu_on_left_click = true;
  TrayMenuHandler on_menu_event;
  TrayIconHandler on_icon_event;
};

}  // namespace platform
