#include "context/global_api_scripts.hpp"

#include "platform/components/page_api_scripts.hpp"

namespace shell {

// The texts are the platform's; the context carries them to every page.
const std::span<const std::string_view> GLOBAL_API_SCRIPTS = platform::page_api_scripts();

}  // namespace shell
