/*
 * Watches whether the web host can be reached. probe_target derives "host:port" from the web URL.
 * start_network_monitor spawns a never-ending task that probes that target, publishes each result
 * to NetworkState and as an event, and runs an HTTP health check on the first online result, on
 * each return to online, and on every HEALTH_CHECK_EVERY-th probe. listen_network_online reloads
 * the main page when the online event fires and no page has loaded yet.
 */
#include "network/connectivity_monitor.hpp"

#include <charconv>
#include <utility>

#include "context/build_config.hpp"
#include "platform/base/json.hpp"
#include "platform/base/panic.hpp"
#include "platform/url/url.hpp"
#include "windows/page_load.hpp"

namespace shell {

std::optional<std::string> probe_target(std::string_view web_url) {
  const auto url = platform::url::Url::parse(web_url);
  if (!url) return std::nullopt;
  std::string host = url->hostname();
  if (!url->has_host() || host.empty()) return std::nullopt;
  const auto port = url->port_or_default();
  if (!port) return std::nullopt;
  // to_chars writes the port's digits without a terminator, and the append takes exactly the span
  // up to the pointer it returns.
  char digits[8];
  host += ':';
  host.append(digits, std::to_chars(digits, digits + sizeof digits, *port).ptr);
  return host;
}

void start_network_monitor(platform::AppHandle app) {
  start_network_monitor(std::move(app), build_config::QUORVANTA_WEB_URL, {});
}

void start_network_monitor(platform::AppHandle app, std::string web_url,
                           NetworkMonitorSteps steps) {
  // With no derivable target the monitor is never spawned, so NetworkState keeps its initial
  // value.
  auto target = probe_target(web_url);
  if (!target) return;
  auto& runtime = app->runtime();
  runtime.spawn(run_network_monitor(std::move(app), std::move(*target), std::move(web_url),
                                    std::move(steps)));
}

platform::Task<> run_network_monitor(platform::AppHandle app, std::string probe_target,
                                     std::string health_check_url, NetworkMonitorSteps steps) {
  bool last_online = co_await steps.probe(probe_target);
  publish_network_state(*app, last_online);
  if (last_online) co_await steps.health_check(*app, health_check_url);
  std::uint32_t probe_counter = 0;

  for (;;) {
    // Probes every 15 s while online and every 4 s while offline, so a recovery is noticed sooner
    // than a loss.
    co_await app->runtime().sleep_for(last_online ? ONLINE_PROBE_INTERVAL : OFFLINE_PROBE_INTERVAL);
    const bool online = co_await steps.probe(probe_target);
    const bool was_online = std::exchange(last_online, online);
    publish_network_state(*app, online);
    ++probe_counter;  // wraps to 0 on overflow
    // Example: while online, checks run at counter 4, 8, 12 and so on, plus on any probe that
    // follows an offline one. Since 2^32 is a multiple of 4, the wrap to 0 keeps the same cadence.
    if (online && (!was_online || probe_counter % HEALTH_CHECK_EVERY == 0))
      co_await steps.health_check(*app, health_check_url);
  }
}

void publish_network_state(platform::App& app, bool online) {
  if (auto* state = app.try_state<NetworkState>()) state->online.exchange(online);
  (void)app.emit(online ? NETWORK_ONLINE_EVENT : NETWORK_OFFLINE_EVENT, nullptr);
}

void listen_network_online(platform::App& app, PageLoadedFlag page_loaded) {
  // The listener lives inside the application: a weak handle keeps the two
  // from owning each other.
  auto listening = app.listen(
      NETWORK_ONLINE_EVENT,
      [weak = std::weak_ptr<platform::App>(app.handle()), page_loaded](const platform::Event&) {
        if (auto app = weak.lock()) reload_main_if_not_loaded(*app, page_loaded);
      });
  // A failed registration ends the process through platform::panic instead of leaving the reload
  // silently missing.
  if (!listening) platform::panic(listening.error().message);
}

}  // namespace shell
