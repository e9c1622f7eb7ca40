#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/runtime.hpp"

namespace platform {
class App;
}

namespace shell {

// The main web view's zoom factor.
struct ZoomState {
  explicit ZoomState(double level = 1.0) : level(level) {}
  ZoomState(ZoomState&& other) noexcept : level(other.level) {}
  mutable std::mutex mutex;
  double level;
};

// An in-app path waiting for the page to ask for it.
struct PendingDeepLink {
  PendingDeepLink() = default;
  PendingDeepLink(PendingDeepLink&& other) noexcept : path(std::move(other.path)) {}
  mutable std::mutex mutex;
  std::optional<std::string> path;
};

// True when the latest connectivity probe reached the host.
struct NetworkState {
  explicit NetworkState(bool online = true) : online(online) {}
  NetworkState(NetworkState&& other) noexcept : online(other.online.load()) {}
  std::atomic<bool> online;
};

// When the splash window was created, on the monotonic clock.
struct SplashStart {
  platform::Instant instant;
};

// True once a page of the main window has finished loading while online.
using PageLoadedFlag = std::shared_ptr<std::atomic<bool>>;

// Online means: NetworkState reads true, or no NetworkState is managed.
bool is_online(const platform::App& app);

}  // namespace shell
