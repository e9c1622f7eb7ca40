#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/managed_state.hpp"
#include "network/health_check.hpp"
#include "network/tcp_probe.hpp"
#include "platform/core/app.hpp"

namespace shell {

inline constexpr std::chrono::seconds ONLINE_PROBE_INTERVAL{15};
inline constexpr std::chrono::seconds OFFLINE_PROBE_INTERVAL{4};
inline constexpr std::uint32_t HEALTH_CHECK_EVERY = 4;

inline constexpr char NETWORK_ONLINE_EVENT[] = "vq://network-online";
inline constexpr char NETWORK_OFFLINE_EVENT[] = "vq://network-offline";

// The two steps of the monitor's cycle, replaceable for tests.
struct NetworkMonitorSteps {
  std::function<platform::Task<bool>(std::string target)> probe =
      [](std::string target) -> platform::Task<bool> { co_return probe_tcp(target); };
  std::function<platform::Task<>(platform::App& app, std::string url)> health_check =
      [](platform::App& app, std::string url) { return run_health_check(app, std::move(url)); };
};

// "host:port" of `web_url`, the port being the URL's own or its scheme's
// default; none without a host or a port.
std::optional<std::string> probe_target(std::string_view web_url);

// Starts the monitor on QUORVANTA_WEB_URL; starts nothing when no probe target
// can be derived from it.
void start_network_monitor(platform::AppHandle app);
// The same for `web_url`, each cycle made of `steps`.
void start_network_monitor(platform::AppHandle app, std::string web_url, NetworkMonitorSteps steps);

// The monitor task; it never ends.
platform::Task<> run_network_monitor(platform::AppHandle app, std::string probe_target,
                                     std::string health_check_url, NetworkMonitorSteps steps = {});

// Stores the result in NetworkState, then emits vq://network-online or
// vq://network-offline.
void publish_network_state(platform::App& app, bool online);

// Reloads a main page that never loaded each time the host answers again.
void listen_network_online(platform::App& app, PageLoadedFlag page_loaded);

}  // namespace shell
