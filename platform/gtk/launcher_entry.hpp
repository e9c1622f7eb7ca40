#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/result.hpp"

namespace platform::gtk {

// Sets or removes the count on the application's launcher icon, through the
// launcher-entry signal that Linux docks and panels read. The desktop entry
// named by `desktop_id` ("<identifier>.desktop") is the icon's key.
Result<void> set_launcher_count(const std::string& desktop_id, std::optional<std::int64_t> count);

}  // namespace platform::gtk
