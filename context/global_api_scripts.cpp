#include "context/global_api_scripts.hpp"

namespace shell {

// None yet: the page API scripts arrive with the command-access work.
constinit const std::span<const std::string_view> GLOBAL_API_SCRIPTS{};

}  // namespace shell
