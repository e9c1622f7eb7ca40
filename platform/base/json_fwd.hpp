#pragma once

#include <nlohmann/json_fwd.hpp>

namespace platform {
using Json = nlohmann::json;
}  // namespace platform
