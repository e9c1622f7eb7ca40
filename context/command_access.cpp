/*
 * Builds the shell's side of command access: a manifest with an allow and a deny permission for
 * each shell command, merged with the framework's component manifests, and the capabilities of the
 * main and splash windows. Capabilities name permissions as "component:identifier", or by bare
 * identifier for the shell's own. platform::acl::resolve later expands them against these
 * manifests, so every name used here must exist there.
 */
#include "context/command_access.hpp"

#include <string>

#include "context/build_config.hpp"
#include "platform/components/component_manifests.hpp"

namespace shell {

platform::acl::Manifest shell_manifest(std::span<const std::string_view> commands) {
  platform::acl::Manifest manifest;
  platform::acl::add_command_permissions(manifest, {commands.begin(), commands.end()});
  return manifest;
}

platform::acl::Manifests app_manifests(std::span<const std::string_view> commands) {
  platform::acl::Manifests manifests = platform::component_manifests();
  // Stored under APP_MANIFEST_KEY, the key resolve gives to references without a colon, so the
  // shell's permissions are referenced bare.
  manifests.emplace(platform::acl::APP_MANIFEST_KEY, shell_manifest(commands));
  return manifests;
}

std::vector<platform::acl::Capability> window_capabilities(
    std::span<const std::string_view> commands) {
  // Calls are accepted from the embedded pages (local) and from pages matching either remote
  // pattern. The remote patterns get their path, query and fragment widened to "*" when resolve
  // compiles them.
  platform::acl::Capability main{
      .identifier = "main-capability",
      .windows = {"main"},
      .webviews = {},
      .local = true,
      // A subdomain is required: neither the bare domain nor plain http matches.
      .remote_urls = {"https://*." + std::string(build_config::MAKER_DOMAIN),
                      build_config::DEV_ORIGIN},
      .permissions = {},
  };
  // Each shell command gets its allow permission, as a bare reference into the shell manifest. The
  // deny permissions are not granted here.
  for (std::string_view command : commands)
    main.permissions.push_back(platform::acl::allow_permission_id(command));
  // These are "component:id" references into the framework manifests. Each one must name a
  // permission or set there, or resolve fails with an unknown-permission error.
  main.permissions.insert(main.permissions.end(), {
                                                      "framework:default",
                                                      "window:allow-show",
                                                      "window:allow-hide",
                                                      "window:allow-close",
                                                      "window:allow-set-focus",
                                                      "window:allow-set-badge-count",
                                                      "webview:allow-print",
                                                      "webview:allow-set-zoom",
                                                      "webview:allow-clear-all-browsing-data",
                                                      "webview:allow-toggle-devtools",
                                                      "autostart:default",
                                                      "deep-link:default",
                                                      "deep-link:allow-get-current",
                                                      "dialog:default",
                                                      "dialog:allow-ask",
                                                      "dialog:allow-confirm",
                                                      "dialog:allow-message",
                                                      "dialog:allow-open",
                                                      "dialog:allow-save",
                                                      "fs:default",
                                                      "notification:default",
                                                      "opener:allow-open-url",
                                                  });

  // The splash window has no remote patterns, so it only reaches the embedded pages.
  // "allow-vq-reload-main" is a bare reference into the shell manifest, so resolve fails unless
  // that command is among commands.
  platform::acl::Capability splash{
      .identifier = "splash-capability",
      .windows = {"splash"},
      .webviews = {},
      .local = true,
      .remote_urls = {},
      .permissions = {"framework:default", "allow-vq-reload-main"},
  };
  return {std::move(main), std::move(splash)};
}

}  // namespace shell
