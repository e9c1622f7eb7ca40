#pragma once

#include <optional>

#include "platform/core/app.hpp"

namespace shell {

inline constexpr char MAIN_LABEL[] = "main";
inline constexpr char SPLASH_LABEL[] = "splash";

std::optional<platform::Window> main_window(const platform::App& app);

// Shows, unminimizes and focuses `window`, each tried even when one before
// it failed; failures are ignored.
void bring_forward(const platform::Window& window);

}  // namespace shell
