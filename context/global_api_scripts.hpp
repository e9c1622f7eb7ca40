#pragma once

#include <span>
#include <string_view>

namespace shell {

// The scripts that give every page the framework's global API and the
// components' page APIs, in the order they are added to a page.
extern const std::span<const std::string_view> GLOBAL_API_SCRIPTS;

}  // namespace shell
