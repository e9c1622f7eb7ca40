#pragma once

#include <chrono>
#include <string>

#include "platform/core/runtime.hpp"

namespace shell {

inline constexpr std::chrono::seconds PROBE_TIMEOUT{3};

// One connectivity probe of "host:port": true when a TCP connection was
// established within PROBE_TIMEOUT. Prints and logs its line.
bool probe_tcp(const std::string& target);

// The probe without its line, within `timeout` counted from now for name
// resolution and every connection attempt together. The connection is closed
// at once, nothing sent.
bool tcp_connects_within(const std::string& target, platform::Duration timeout);

}  // namespace shell
