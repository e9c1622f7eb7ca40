#pragma once

#include <nlohmann/json.hpp>

#include "platform/base/json_fwd.hpp"
