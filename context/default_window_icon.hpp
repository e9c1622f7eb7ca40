#pragma once

#include <array>
#include <cstdint>

#include "platform/core/context.hpp"

namespace shell {

inline constexpr std::uint32_t DEFAULT_WINDOW_ICON_SIZE = 32;

// The application's shield at 32 x 32: RGBA, 8 bits each, not premultiplied,
// rows from the top. The build writes them from packaging/icons/32x32.png
// (tools/window_icon).
extern const std::array<std::uint8_t, 4096> DEFAULT_WINDOW_ICON;
static_assert(sizeof(DEFAULT_WINDOW_ICON) ==
              DEFAULT_WINDOW_ICON_SIZE * DEFAULT_WINDOW_ICON_SIZE * 4);

// The icon as an image over the constant pixels, without a copy.
platform::Image default_window_icon();

}  // namespace shell
