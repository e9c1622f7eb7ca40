/*
 * Names the native listener callback and its id; Event is only declared.
 */
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct Event;

using Listener = std::function<void(const Event&)>;
using ListenerId = std::uint64_t;

}  // namespace platform
