/*
 * Builds ACL manifests from the framework's command tables. manifest_of turns one surface into a
 * manifest with allow and deny permissions and a default set. component_manifests keys one
 * manifest per area and component, plus a "framework" manifest whose default set refers to each
 * area's default set.
 */
#include "platform/components/component_manifests.hpp"

#include <string>
#include <vector>

#include "platform/components/framework_commands.hpp"

namespace platform {
namespace {

acl::PermissionSet default_set() { return {acl::DEFAULT_SET_ID, "", {}}; }

acl::Manifest manifest_of(const ComponentSurface& surface) {
  std::vector<std::string_view> named;
  acl::PermissionSet defaults = default_set();
  for (const FrameworkCommand& command : surface.commands) {
    // Commands without own_permissions get no permissions and cannot enter the default set.
    if (!command.own_permissions) continue;
    named.push_back(command.name);
    if (command.in_default_set)
      defaults.permissions.push_back(acl::allow_permission_id(command.name));
  }
  acl::Manifest manifest;
  acl::add_command_permissions(manifest, named);
  manifest.default_set = std::move(defaults);
  // The extension runs last, so it can add to or overwrite the generated permissions.
  if (surface.extend_manifest) surface.extend_manifest(manifest);
  return manifest;
}

}  // namespace

acl::Manifests component_manifests() {
  acl::Manifests manifests;
  acl::Manifest framework;
  framework.default_set = default_set();
  for (const ComponentSurface& area : framework_areas()) {
    manifests.emplace(area.key, manifest_of(area));
    // For example, the area "event" adds "event:" followed by DEFAULT_SET_ID.
    framework.default_set->permissions.push_back(std::string(area.key) + ":" + acl::DEFAULT_SET_ID);
  }
  manifests.emplace("framework", std::move(framework));
  for (const ComponentSurface& component : framework_components())
    manifests.emplace(component.key, manifest_of(component));
  return manifests;
}

}  // namespace platform
