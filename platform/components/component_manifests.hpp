#pragma once

#include "platform/acl/manifest.hpp"

namespace platform {

// The manifests of the framework's own areas and components, by key, made
// from their declared commands: "framework", whose default set gathers the
// default sets of its areas, each area and each component. Every command C
// has the permissions "allow-C" and "deny-C", underscores in C turned to
// hyphens, and its component's default set allows the commands declared in
// it. The application's own manifest is not among them.
acl::Manifests component_manifests();

}  // namespace platform
