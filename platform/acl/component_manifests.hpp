#pragma once

#include "platform/acl/manifest.hpp"

namespace platform::acl {

// The manifests of the framework's own components, by component key:
// "framework", whose default set gathers the default sets of its areas, the
// areas ("app", "event", "image", "menu", "path", "resources", "tray",
// "webview", "window") and the components ("autostart", "deep-link",
// "dialog", "fs", "global-shortcut", "notification", "opener",
// "window-state"). Every command C of a component has the permissions
// "allow-C" and "deny-C", underscores in C turned to hyphens. The
// application's own manifest is not among them.
Manifests component_manifests();

}  // namespace platform::acl
