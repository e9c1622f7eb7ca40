/*
 * Maps directory kind names to paths through the backend. App kinds are the backend's user root
 * joined with the configured identifier, and user kinds are the backend's roots or named folders.
 * directory_kinds lists every name known_directory accepts, app kinds first.
 */
#include "platform/components/directories.hpp"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/context.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> app_directory(const App& app, std::string_view kind) {
  const auto& backend = app.backend();
  const std::string& id = app.context().config.identifier;
  // Without an identifier no app folder can be named, which the caller turns into a not-known
  // error.
  if (id.empty()) return std::nullopt;
  // For example, a data root /home/u/.local/share with identifier com.x gives
  // /home/u/.local/share/com.x for appData, and /home/u/.local/share/com.x/logs for appLog.
  auto under = [&](std::optional<fs::path> root, std::string_view leaf = {}) {
    if (!root) return std::optional<fs::path>();
    fs::path dir = *root / id;
    if (!leaf.empty()) dir /= leaf;
    return std::optional(dir);
  };
  // appData and appLocalData resolve to the same folder.
  if (kind == "appData" || kind == "appLocalData") return under(backend.user_data_root());
  if (kind == "appConfig") return under(backend.user_config_root());
  if (kind == "appCache") return under(backend.user_directory("cache"));
  if (kind == "appLog") return under(backend.user_data_root(), "logs");
  return std::nullopt;
}

constexpr std::string_view USER_DIRECTORIES[] = {
    "audio", "cache", "config",  "data",   "localData", "desktop",  "document", "download",
    "font",  "home",  "picture", "public", "runtime",   "template", "video",    "temp"};
constexpr std::string_view APP_DIRECTORIES[] = {"appData", "appLocalData", "appConfig", "appCache",
                                                "appLog"};

}  // namespace

Result<fs::path> known_directory(const App& app, std::string_view kind) {
  // App kinds are matched first, and the user kinds after them. An unknown name falls through both
  // loops.
  for (std::string_view app_kind : APP_DIRECTORIES)
    if (kind == app_kind) {
      if (auto dir = app_directory(app, kind)) return *dir;
      return Error{"the directory " + std::string(kind) + " is not known on this desktop"};
    }
  for (std::string_view user_kind : USER_DIRECTORIES)
    if (kind == user_kind) {
      std::optional<fs::path> dir;
      // data and localData share the data root, config uses the config root, font is the data root
      // plus "fonts", and every other kind is asked of the backend by its own name.
      if (kind == "data" || kind == "localData")
        dir = app.backend().user_data_root();
      else if (kind == "config")
        dir = app.backend().user_config_root();
      else if (kind == "font" && app.backend().user_data_root())
        dir = *app.backend().user_data_root() / "fonts";
      else
        dir = app.backend().user_directory(kind);
      if (dir) return *dir;
      return Error{"the directory " + std::string(kind) + " is not known on this desktop"};
    }
  // This message differs from the not-known error, so callers can tell an unknown name from an
  // unavailable folder.
  return Error{"unknown directory: " + std::string(kind)};
}

std::span<const std::string_view> directory_kinds() {
  // The list is built once; the returned span points into this static vector, which lives for the
  // whole program.
  static const auto kinds = [] {
    std::vector<std::string_view> all(std::begin(APP_DIRECTORIES), std::end(APP_DIRECTORIES));
    all.insert(all.end(), std::begin(USER_DIRECTORIES), std::end(USER_DIRECTORIES));
    return all;
  }();
  return kinds;
}

}  // namespace platform
