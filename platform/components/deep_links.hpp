#pragma once

#include <string>
#include <vector>

#include "platform/core/app.hpp"

namespace platform {

// Links that the system opens while the application runs arrive as this
// event; its payload is a JSON array of the URL texts. On the Linux desktop
// opening a link starts the program again: the single instance hands that
// launch's arguments to the running one, and the links among them arrive
// here too (announce_opened_links).
inline constexpr char DEEP_LINK_OPEN_URL_EVENT[] = "deep-link://new-url";

// The schemes of the configuration's deep-link entry, desktop part.
std::vector<std::string> deep_link_schemes(const AppContext& context);

// The links of those schemes that the program was launched with, in the
// order given, as URL texts; the program's own name is never one. An error
// when the deep-link component is not registered.
Result<std::vector<std::string>> current_deep_link_urls(const App& app);

// A later launch's share for the deep-link component: the links of its
// schemes among `args` (a command line, the program first), emitted as one
// DEEP_LINK_OPEN_URL_EVENT. Nothing without the component or without links.
void announce_opened_links(App& app, const std::vector<std::string>& args);

// The launch's links, sent once more as the open-URL event, as systems that
// deliver opened URLs do shortly after the program has started: a page that
// began loading before they were looked at can still be given them. Called
// by the backend once the setup hook has run; nothing when there are none.
void deliver_launch_deep_links(App& app);

}  // namespace platform
