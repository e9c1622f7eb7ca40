#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/assets/assets.hpp"

namespace platform::gtk {

// The policy for one embedded HTML page: `policy` with the page's script
// hashes added to script-src and its style hashes to style-src. A directive
// that is missing starts from default-src's sources; without either, the
// kind stays unrestricted and no hash is added.
std::string page_content_security_policy(std::string_view policy, std::span<const CspHash> hashes);

}  // namespace platform::gtk
