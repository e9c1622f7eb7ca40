/*
 * Builds the framework's manifests, one per component key, as tables written in code. Most come
 * from a space-separated list of command names passed to commands_manifest. It adds an allow and a
 * deny permission for each command and a default set holding some of the allows. The dialog, fs
 * and opener manifests then add their own permissions, sets and scopes. The framework manifest
 * holds only a default set naming the other components' defaults.
 */
#include "platform/acl/component_manifests.hpp"

#include <string_view>
#include <vector>

namespace platform::acl {

namespace {

using Names = std::vector<std::string_view>;

// The space-separated names of a literal.
Names words(std::string_view text) {
  Names out;
  while (!text.empty()) {
    const auto end = text.find(' ');
    // end is 0 when the text starts with a space, so runs of spaces yield no empty names. Example:
    // "a  b" pushes "a", skips the second space, then pushes "b".
    if (end != 0) out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

PermissionSet default_set(const Names& members) {
  // The set carries DEFAULT_SET_ID as its identifier. resolve finds it through
  // Manifest::default_set, not through permission_sets.
  return PermissionSet{DEFAULT_SET_ID, "", {members.begin(), members.end()}};
}

// The allow and deny permissions of each command, the first `defaults` of them
// allowed by the default set.
Manifest commands_manifest(const Names& commands, std::size_t defaults) {
  Manifest manifest;
  add_command_permissions(manifest, commands);
  PermissionSet set = default_set({});
  // Only the first defaults names are allowed by default, and the bound on commands.size() keeps a
  // count larger than the list in range. Example: webview's 4 covers list, position, size and
  // toggle_devtools.
  for (std::size_t i = 0; i < defaults && i < commands.size(); ++i)
    set.permissions.push_back(allow_permission_id(commands[i]));
  manifest.default_set = std::move(set);
  return manifest;
}

Manifest commands_manifest(std::string_view commands) {
  const Names names = words(commands);
  // The single-string form allows every listed command by default.
  return commands_manifest(names, names.size());
}

void add_permission(Manifest& manifest, Permission permission) {
  const std::string id = permission.identifier;
  // The identifier is copied before permission is moved into the map. A second permission with the
  // same identifier replaces the first.
  manifest.permissions.insert_or_assign(id, std::move(permission));
}

void add_set(Manifest& manifest, std::string_view id, const Names& members) {
  manifest.permission_sets.insert_or_assign(
      std::string(id), PermissionSet{std::string(id), "", {members.begin(), members.end()}});
}

Manifest framework_manifest() {
  Manifest manifest;
  // Each member is a "component:default" reference, so granting framework:default expands through
  // the default sets of these nine components. Each of those must have a default set, or resolve
  // reports the reference unknown.
  manifest.default_set =
      default_set(words("app:default event:default image:default menu:default path:default "
                        "resources:default tray:default webview:default window:default"));
  return manifest;
}

Manifest webview_manifest() {
  return commands_manifest(words("list position size toggle_devtools "
                                 "print set_zoom clear_all_browsing_data"),
                           4);
}

Manifest window_manifest() {
  // 28 covers the names up to toggle_maximize. show, hide, close, set_focus and set_badge_count
  // must be granted one by one, as the shell's main capability does.
  return commands_manifest(
      words("list scale_factor inner_position outer_position inner_size outer_size "
            "is_fullscreen is_minimized is_maximized is_focused is_decorated is_resizable "
            "is_maximizable is_minimizable is_closable is_visible is_enabled title "
            "current_monitor primary_monitor monitor_from_point available_monitors "
            "cursor_position theme is_always_on_top activity_name scene_identifier "
            "toggle_maximize "
            "show hide close set_focus set_badge_count"),
      28);
}

Manifest deep_link_manifest() {
  // Only get_current is allowed by default.
  return commands_manifest(words("get_current register unregister is_registered"), 1);
}

Manifest dialog_manifest() {
  // With 0 defaults the generated set is empty; it is then replaced by one naming allow-message,
  // allow-save and allow-open.
  Manifest manifest = commands_manifest(words("message open save"), 0);
  manifest.default_set = default_set(words("allow-message allow-save allow-open"));
  // Asking and confirming are messages with other buttons.
  for (std::string_view kind : {"ask", "confirm"}) {
    // allow-ask and allow-confirm grant the same message command as allow-message. deny-ask and
    // deny-confirm put message into denied, which check refuses outright.
    Permission allow;
    allow.identifier = "allow-" + std::string(kind);
    allow.commands_allowed = {"message"};
    Permission deny;
    deny.identifier = "deny-" + std::string(kind);
    deny.commands_denied = {"message"};
    add_permission(manifest, std::move(allow));
    add_permission(manifest, std::move(deny));
  }
  return manifest;
}

Manifest fs_manifest() {
  Manifest manifest = commands_manifest(
      words("mkdir read_dir read_file read_text_file read_text_file_lines "
            "read_text_file_lines_next exists copy_file create fstat ftruncate lstat open read "
            "remove rename seek size stat truncate unwatch watch write write_file write_text_file"),
      0);
  // The default grants list the names of the component's scopes for the
  // application's own directories among their commands.
  Permission create;
  create.identifier = "app-specific-dirs-create";
  // scope_app_index is listed like a command, so resolve files it under "fs.scope_app_index" in
  // the allowed map.
  create.commands_allowed = {"mkdir", "scope_app_index"};
  add_permission(manifest, std::move(create));
  Permission read;
  read.identifier = "app-specific-dirs-read-recursive";
  for (std::string_view command :
       words("read_dir read_file read_text_file read_text_file_lines read_text_file_lines_next "
             "exists scope_app_recursive"))
    read.commands_allowed.emplace_back(command);
  add_permission(manifest, std::move(read));
  // Command-less and value-less: granting them only opens the component's
  // global scope.
  for (std::string_view id : {"deny-web-view-data", "deny-web-view-cache"}) {
    Permission nothing;
    nothing.identifier = id;
    add_permission(manifest, std::move(nothing));
  }

  // The default set names these sets by bare identifier. That resolves against this manifest
  // because members are split against their own set's key.
  add_set(manifest, "create-app-specific-dirs", {"app-specific-dirs-create"});
  add_set(manifest, "read-app-specific-dirs-recursive", {"app-specific-dirs-read-recursive"});
  add_set(manifest, "deny-default", {"deny-web-view-data", "deny-web-view-cache"});
  manifest.default_set =
      default_set(words("create-app-specific-dirs read-app-specific-dirs-recursive deny-default"));
  return manifest;
}

Manifest opener_manifest() {
  Manifest manifest = commands_manifest(words("open_url open_path reveal_item_in_dir"), 0);
  Permission urls;
  urls.identifier = "allow-default-urls";
  // resolve puts scope values into command_scopes only for permissions with commands. This one has
  // none, so its values join the opener component's global allowed list.
  urls.scope.emplace();
  urls.scope->allowed =
      std::vector<Json>{Json::object({{"url", "http://*"}}), Json::object({{"url", "https://*"}}),
                        Json::object({{"url", "mailto:*"}})};
  add_permission(manifest, std::move(urls));
  manifest.default_set =
      default_set(words("allow-open-url allow-reveal-item-in-dir allow-default-urls"));
  return manifest;
}

}  // namespace

Manifests component_manifests() {
  Manifests manifests;
  // Each key is the prefix that references use before the colon and that resolve uses in
  // "<key>.<command>" names.
  manifests["framework"] = framework_manifest();
  manifests["app"] = commands_manifest(
      "version name framework_version identifier bundle_type register_listener remove_listener "
      "supports_multiple_windows");
  manifests["event"] = commands_manifest("listen unlisten emit emit_to");
  manifests["image"] = commands_manifest("new from_bytes from_path rgba size");
  manifests["menu"] = commands_manifest(
      "new append prepend insert remove remove_at items get popup create_default "
      "set_as_app_menu set_as_window_menu text set_text is_enabled set_enabled set_accelerator "
      "set_as_windows_menu set_as_help_menu is_checked set_checked set_icon");
  manifests["path"] = commands_manifest(
      "resolve_directory resolve normalize join dirname extname basename is_absolute");
  manifests["resources"] = commands_manifest("close");
  manifests["tray"] = commands_manifest(
      "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible "
      "set_temp_dir_path set_icon_as_template set_icon_with_template set_show_menu_on_left_click");
  manifests["webview"] = webview_manifest();
  manifests["window"] = window_manifest();
  manifests["autostart"] = commands_manifest("enable disable is_enabled");
  manifests["deep-link"] = deep_link_manifest();
  manifests["dialog"] = dialog_manifest();
  manifests["fs"] = fs_manifest();
  manifests["global-shortcut"] =
      commands_manifest(words("register register_all unregister unregister_all is_registered"), 0);
  manifests["notification"] = commands_manifest(
      "is_permission_granted request_permission notify register_action_types register_listener "
      "cancel get_pending remove_active get_active check_permissions show batch list_channels "
      "delete_channel create_channel permission_state");
  manifests["opener"] = opener_manifest();
  manifests["window-state"] = commands_manifest("save_window_state restore_state filename");
  return manifests;
}

}  // namespace platform::acl
