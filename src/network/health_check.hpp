#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/app.hpp"

namespace shell {

inline constexpr std::uint16_t SERVER_ERROR_STATUS = 500;
inline constexpr std::chrono::seconds RECHECK_DELAY{5};
inline constexpr std::chrono::seconds HEALTH_REQUEST_TIMEOUT{12};
inline constexpr long MAX_HEALTH_REDIRECTS = 5;

inline constexpr char SERVER_OK_EVENT[] = "vq://server-ok";
inline constexpr char SERVER_ERROR_EVENT[] = "vq://server-error";

// The status of a final response.
struct ServerStatus {
  bool server_error = false;  // status >= SERVER_ERROR_STATUS
  std::uint16_t status = 0;
};

// One GET of `url` on a client of its own; none when no response head came.
std::optional<ServerStatus> fetch_server_status(const std::string& url);
// The same, with `limit` in place of HEALTH_REQUEST_TIMEOUT.
std::optional<ServerStatus> fetch_server_status(const std::string& url, platform::Duration limit);

using StatusFetch = std::function<std::optional<ServerStatus>(const std::string& url)>;

// One health check: a server error confirmed RECHECK_DELAY later emits
// vq://server-error, anything else vq://server-ok.
platform::Task<> run_health_check(platform::App& app, std::string url);
// The same, each request made by `fetch`.
platform::Task<> run_health_check(platform::App& app, std::string url, StatusFetch fetch);

}  // namespace shell
