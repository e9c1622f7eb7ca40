#pragma once

#include <string>
#include <vector>

#include "platform/core/app.hpp"

namespace platform {

// Links that the system opens while the application runs arrive as this
// event; its payload is a JSON array of the URL texts. On the Linux desktop
// opening a link starts the program again: that launch's links reach the
// running one through the single instance's callback, never as this event,
// and the links of the first launch are read at its start (below).
inline constexpr char DEEP_LINK_OPEN_URL_EVENT[] = "deep-link://new-url";

// The schemes of the configuration's deep-link entry, desktop part.
std::vector<std::string> deep_link_schemes(const AppContext& context);

// The links of those schemes that the program was launched with, in the
// order given, as URL texts; the program's own name is never one. An error
// when the deep-link component is not registered.
Result<std::vector<std::string>> current_deep_link_urls(const App& app);

}  // namespace platform
