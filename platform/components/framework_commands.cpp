#include "platform/components/framework_commands.hpp"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/components/autostart.hpp"
#include "platform/components/deep_links.hpp"
#include "platform/components/framework_command.hpp"
#include "platform/components/url_opener.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_args.hpp"

namespace platform {
namespace {

void autostart_is_enabled(App& app, const CommandCall& call) {
  auto autostart = Autostart::of(app);
  if (!autostart) return settle(call, autostart.error());
  auto enabled = autostart->is_enabled();
  settle(call, enabled ? Result<Json>(*enabled) : Result<Json>(enabled.error()));
}

void settle_void(const CommandCall& call, const Result<void>& done) {
  settle(call, done ? Result<Json>(nullptr) : Result<Json>(done.error()));
}

void autostart_enable(App& app, const CommandCall& call) {
  auto autostart = Autostart::of(app);
  settle_void(call, autostart ? autostart->enable() : Result<void>(autostart.error()));
}

void autostart_disable(App& app, const CommandCall& call) {
  auto autostart = Autostart::of(app);
  settle_void(call, autostart ? autostart->disable() : Result<void>(autostart.error()));
}

void opener_open_url(App& app, const CommandCall& call) {
  auto url = args::string(call.args, call.name, "url");
  if (!url) return settle(call, url.error());
  auto window = app.get_window(call.window_label);
  if (!window) return settle(call, Error{"the calling window is gone"});
  settle_void(call, open_url(app, *window, *url));
}

void deep_link_get_current(App& app, const CommandCall& call) {
  auto urls = current_deep_link_urls(app);
  if (!urls) return settle(call, urls.error());
  // None is null, as for a launch without a link.
  settle(call, urls->empty() ? Json(nullptr) : Json(*urls));
}

constexpr std::array COMPONENT_COMMANDS = {
    FrameworkCommand{"autostart.is_enabled", autostart_is_enabled},
    FrameworkCommand{"autostart.enable", autostart_enable},
    FrameworkCommand{"autostart.disable", autostart_disable},
    FrameworkCommand{"opener.open_url", opener_open_url},
    // Only the launch arguments and the configuration, both fixed at start.
    FrameworkCommand{"deep-link.get_current", deep_link_get_current, true},
};

// Commands that build native objects from script (menus, trays, images and
// the resources that hold them), or that belong to mobile platforms and
// notification channels: a desktop on Linux has nothing to do for them.
constexpr std::string_view UNSUPPORTED[] = {
    "app.register_listener",
    "app.remove_listener",
    "fs.scope_app_index",
    "fs.scope_app_recursive",
    "image.new",
    "image.from_bytes",
    "image.from_path",
    "image.rgba",
    "image.size",
    "menu.new",
    "menu.append",
    "menu.prepend",
    "menu.insert",
    "menu.remove",
    "menu.remove_at",
    "menu.items",
    "menu.get",
    "menu.popup",
    "menu.create_default",
    "menu.set_as_app_menu",
    "menu.set_as_window_menu",
    "menu.text",
    "menu.set_text",
    "menu.is_enabled",
    "menu.set_enabled",
    "menu.set_accelerator",
    "menu.set_as_windows_menu",
    "menu.set_as_help_menu",
    "menu.is_checked",
    "menu.set_checked",
    "menu.set_icon",
    "notification.register_action_types",
    "notification.register_listener",
    "notification.list_channels",
    "notification.delete_channel",
    "notification.create_channel",
    "resources.close",
    "tray.new",
    "tray.get_by_id",
    "tray.remove_by_id",
    "tray.set_icon",
    "tray.set_menu",
    "tray.set_tooltip",
    "tray.set_title",
    "tray.set_visible",
    "tray.set_temp_dir_path",
    "tray.set_icon_as_template",
    "tray.set_icon_with_template",
    "tray.set_show_menu_on_left_click",
    "window.activity_name",
    "window.scene_identifier",
};

void unsupported(App&, const CommandCall& call) {
  settle(call, Error{call.name + " is not supported on this platform"});
}

using Table = std::unordered_map<std::string_view, const FrameworkCommand*>;

Table build_table() {
  Table table;
  for (auto area : {std::span<const FrameworkCommand>(COMPONENT_COMMANDS), event_commands(),
                    app_info_commands(), path_commands(), window_commands(), fs_commands(),
                    dialog_commands(), notification_commands()})
    for (const auto& command : area) table.emplace(command.name, &command);
  static const std::vector<FrameworkCommand> refused = [] {
    std::vector<FrameworkCommand> all;
    for (std::string_view name : UNSUPPORTED) all.push_back({name, unsupported});
    return all;
  }();
  for (const auto& command : refused) table.emplace(command.name, &command);
  return table;
}

const Table& table() {
  static const Table commands = build_table();
  return commands;
}

}  // namespace

void settle(const CommandCall& call, const Result<Json>& result) {
  if (result)
    call.responder->resolve(*result);
  else
    call.responder->reject(Json(result.error().message));
}

bool run_framework_command(App& app, CommandCall& call) {
  auto found = table().find(call.name);
  if (found == table().end()) return false;
  const FrameworkCommand& command = *found->second;
  if (command.at_once) {
    command.handler(app, call);
    return true;
  }
  // Each call in a task of its own, as the application's commands: a slow
  // one holds no other and never the main loop.
  app.runtime().spawn([app = app.handle(), call = std::move(call), handler = command.handler] {
    handler(*app, call);
  });
  return true;
}

ComponentHooks component_hooks() { return {&run_framework_command, &announce_opened_links}; }

}  // namespace platform
