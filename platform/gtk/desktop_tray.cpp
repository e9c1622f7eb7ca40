/*
 * Builds a tray icon as a StatusNotifierItem on the session bus. create connects to the bus and,
 * if a menu is given, exports it over dbusmenu. It then exports the item with its properties and
 * click callbacks, and registers a name that carries the process id. The callbacks capture a raw
 * pointer to the tray, so they depend on the menu, item and registration being owned by the tray
 * and destroyed with it. Clicks reach the application's handler as button-release events, and
 * menus open through the tray's TrayPopup.
 */
#include "platform/gtk/desktop_tray.hpp"

#include <unistd.h>

#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char MENU_PATH[] = "/MenuBar";

}  // namespace

Result<std::unique_ptr<DesktopTray>> DesktopTray::create(App& app, const TrayIconOptions& options) {
  assert_main_thread();
  std::unique_ptr<DesktopTray> tray(new DesktopTray());
  tray->app_ = app.handle();
  tray->options_ = options;
  tray->bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // With no session bus, the empty tray is returned as success and nothing is exported.
  if (!tray->bus_) return tray;

  DesktopTray* self = tray.get();
  if (options.menu) {
    auto menu = DbusmenuExport::create(MENU_PATH, *options.menu, [self](const std::string& id) {
      // A menu event reaches the handler only while the application is alive and a handler is set.
      if (auto app = self->app_.lock(); app && self->options_.on_menu_event)
        self->options_.on_menu_event(app, id);
    });
    if (!menu) return menu.error();
    tray->menu_ = std::move(menu).value();
  }

  SniProperties properties;
  properties.id = options.id;
  properties.tooltip = options.tooltip.value_or("");
  if (options.icon) {
    // The icon's size is cast to 32-bit ints next to the converted pixels.
    properties.argb = argb_network_order(*options.icon);
    properties.width = std::int32_t(options.icon->width);
    properties.height = std::int32_t(options.icon->height);
  }
  // Hosts open an item's menu on a left click themselves when it says it is
  // a menu; otherwise the left click comes as Activate.
  properties.item_is_menu = options.menu && options.menu_on_left_click;
  // The item names the menu's object path only when a menu was exported.
  if (options.menu) properties.menu_path = MENU_PATH;
  SniCalls calls;
  calls.activate = [self](int x, int y) {
    // With a menu and menu_on_left_click, Activate opens the menu instead of sending a left click.
    // Otherwise it is delivered as a left release.
    if (self->menu_ && self->options_.menu_on_left_click)
      self->popup_menu(x, y);
    else
      self->deliver(MouseButton::left, x, y);
  };
  calls.secondary_activate = [self](int x, int y) { self->deliver(MouseButton::middle, x, y); };
  // A context-menu request first sends a right-button event, then opens the menu if one exists.
  calls.context_menu = [self](int x, int y) {
    self->deliver(MouseButton::right, x, y);
    self->popup_menu(x, y);
  };
  auto item = SniItem::export_on(tray->bus_.get(), std::move(properties), std::move(calls));
  if (!item) return item.error();
  tray->item_ = std::move(item).value();

  // One item per process: its object path is the one hosts look up.
  tray->registration_ = std::make_unique<SniRegistration>(
      tray->bus_.get(), "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1");
  return tray;
}

DesktopTray::~DesktopTray() = default;

// The host reports a click as done: one event, the release.
void DesktopTray::deliver(MouseButton button, int x, int y) const {
  // The event is dropped when the application has gone or no icon handler is set. A click is
  // reported only as a release, never as a press.
  auto app = app_.lock();
  if (!app || !options_.on_icon_event) return;
  TrayIconEvent event;
  event.kind = TrayIconEvent::Kind::click;
  event.button = button;
  event.button_state = MouseButtonState::up;
  event.position = {x, y};
  options_.on_icon_event(TrayIcon(options_.id, app), event);
}

void DesktopTray::popup_menu(int x, int y) {
  // Without an exported menu there is nothing to pop up, so the request is ignored.
  if (menu_) popup_.show(menu_->root(), x, y);
}

}  // namespace platform::gtk
