/*
 * Builds the tray icon with its menu and reacts to its clicks. The Launch at Login item is kept as
 * managed state, and its check mark is shared through a pointer. The menu handler can therefore
 * read that mark and put it back when the login setting cannot be changed. Menu items act on the
 * main window by id, and a left click on the icon toggles the window between hidden and forward.
 */
#include "commands/tray.hpp"

#include "platform/components/autostart.hpp"
#include "windows/main_window.hpp"

namespace shell {
namespace {

// Any failure to reach or query the component reads as off, so the item then starts unchecked.
bool start_at_login_on(const platform::App& app) {
  auto autostart = platform::Autostart::of(app);
  if (!autostart) return false;
  auto enabled = autostart->is_enabled();
  return enabled && *enabled;
}

platform::Result<void> set_start_at_login(const platform::App& app, bool on) {
  auto autostart = platform::Autostart::of(app);
  if (!autostart) return autostart.error();
  return on ? autostart->enable() : autostart->disable();
}

platform::MenuItem tray_item(const char* id, const char* label) {
  return platform::MenuItem{id, label, true, ""};
}

void toggle_start_at_login(platform::App& app) {
  // The lock of the state table is held only to find the item.
  const auto* registered = app.try_state<TrayAutostartItem>();
  if (!registered) return;
  // The mark is copied out as a shared pointer so it stays alive once the state lookup is done.
  const std::shared_ptr<platform::CheckMark> mark = registered->item.mark;
  // The click has flipped the mark already: it says what the user wants.
  auto checked = mark->checked();
  // With an unreadable mark the setting is left alone.
  if (!checked) return;
  // On failure the mark is flipped back to match the setting: a click that checked it but could
  // not enable autostart leaves it unchecked again.
  if (!set_start_at_login(app, *checked)) (void)mark->set_checked(!*checked);
}

}  // namespace

platform::TrayIconBuilder new_tray_builder() { return platform::TrayIconBuilder(TRAY_ID); }

platform::TrayIconBuilder set_tray_tooltip(platform::TrayIconBuilder builder) {
  builder.tooltip(TRAY_TOOLTIP);
  return builder;
}

platform::Result<platform::Image> tray_icon_image(const std::optional<platform::Image>& icon) {
  if (!icon) return platform::asset_not_found("default window icon not bundled");
  return *icon;
}

platform::Result<void> build_tray(platform::App& app) {
  const bool start_at_login = start_at_login_on(app);
  platform::CheckMenuItem autostart{TRAY_AUTOSTART_ID, "Launch at Login", true,
                                    std::make_shared<platform::CheckMark>(start_at_login)};
  platform::Menu menu{{tray_item(TRAY_SHOW_ID, "Show Quorvanta E-Invoice"),
                       tray_item(TRAY_HIDE_ID, "Hide"), platform::MenuSeparator{}, autostart,
                       platform::MenuSeparator{}, tray_item(TRAY_QUIT_ID, "Quit")}};
  // The managed copy shares its mark pointer with the copy in the menu, so the toggle reads the
  // state the menu shows. It is stored before the icon is built, so a later build failure still
  // leaves it registered.
  app.manage(TrayAutostartItem{autostart});

  auto builder = set_tray_tooltip(new_tray_builder());
  auto image = tray_icon_image(app.context().default_window_icon);
  if (!image) return image.error();
  // A left click does not open the menu; the icon handler uses that click to toggle the window
  // instead.
  builder.icon(*image)
      .menu(std::move(menu))
      .show_menu_on_left_click(false)
      .on_menu_event(handle_tray_menu_event)
      .on_tray_icon_event(handle_tray_icon_event);
  if (auto tray = builder.build(app); !tray) return tray.error();
  return platform::ok();
}

void handle_tray_menu_event(platform::AppHandle app, const std::string& id) {
  // The autostart item is handled before the window lookup, so it works even without a main
  // window.
  if (id == TRAY_AUTOSTART_ID) {
    toggle_start_at_login(*app);
    return;
  }
  auto main = main_window(*app);
  if (!main) return;
  if (id == TRAY_SHOW_ID)
    bring_forward(*main);
  else if (id == TRAY_HIDE_ID)
    (void)main->hide();
  else if (id == TRAY_QUIT_ID)
    app->exit(0);
}

void handle_tray_icon_event(const platform::TrayIcon& tray, const platform::TrayIconEvent& event) {
  using platform::TrayIconEvent;
  // Only the release of the left button in a click counts, so one click toggles once; presses,
  // other buttons and other event kinds are ignored.
  if (event.kind != TrayIconEvent::Kind::click || event.button != platform::MouseButton::left ||
      event.button_state != platform::MouseButtonState::up)
    return;
  auto main = main_window(*tray.app_handle());
  if (!main) return;
  // A visibility query that fails counts as hidden, so the window is brought forward.
  if (auto visible = main->is_visible(); visible && *visible)
    (void)main->hide();
  else
    bring_forward(*main);
}

}  // namespace shell
