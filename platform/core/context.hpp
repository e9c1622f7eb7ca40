#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/acl/access_table.hpp"
#include "platform/assets/assets.hpp"
#include "platform/base/json.hpp"
#include "platform/base/semver.hpp"

namespace platform {

// The compiled-in configuration that the framework reads at run time.
struct CompiledConfig {
  std::string product_name;
  // The application's name as its users see it, where the platform names
  // it to the desktop (notifications); the product name where empty.
  std::string display_name;
  std::string version;
  // Reverse-DNS application id: names the data directory, the D-Bus name and
  // the desktop entry.
  std::string identifier;
  std::string content_security_policy;
  bool global_api = false;
  std::string frontend_dist;
  std::vector<std::string> icon_files;
  // What the runtime's worker threads are called: those for blocking work
  // and those for the steps of tasks. Linux keeps 15 bytes of a name.
  std::string work_thread_name = "work";
  std::string task_thread_name = "task";
  // Settings per platform component, read by the component when it starts.
  std::map<std::string, Json> components;
};

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// 32-bit RGBA pixels, not premultiplied, rows from the top.
struct Image {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AppContext {
  CompiledConfig config;
  AssetProvider assets{EmbeddedAssets{}};
  std::optional<Image> default_window_icon;
  std::optional<Image> app_icon;
  std::optional<Image> tray_icon;
  PackageIdentity package;
  // Every component's permissions, and what they grant to which window.
  acl::Manifests manifests;
  acl::CommandAccessTable access;
  std::vector<std::string> global_api_scripts;
};

}  // namespace platform
