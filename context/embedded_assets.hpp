#pragma once

#include "platform/assets/assets.hpp"

namespace shell {

// The built-in pages and their files, generated from dist/ when the program
// is built (library shell_assets).
extern const platform::EmbeddedAssets EMBEDDED_ASSETS;

}  // namespace shell
