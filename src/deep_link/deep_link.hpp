#pragma once

#include <optional>
#include <string>

#include "platform/core/app.hpp"
#include "platform/url/url.hpp"

namespace shell {

inline constexpr char DEEP_LINK_SCHEME[] = "quorvanta-einvoice";
inline constexpr char DEEP_LINK_EVENT[] = "vq://deep-link";

// The in-app path ("/en/…" or "/ar/…", with query and fragment) that a link
// of the application's scheme names; none for any other scheme.
std::optional<std::string> deep_link_to_path(const platform::url::Url& url);

// The kept path, leaving PendingDeepLink empty.
std::optional<std::string> take_pending_deep_link(const platform::App& app);

// Tells every listener and page to go to `path`.
platform::Result<void> emit_deep_link(platform::App& app, const std::string& path);

// Takes the main page to `path` once: announced to the document that is
// open, or, while none is there to hear it (the first page or the next one
// has not arrived, or its load failed), kept for the document that comes to
// take, replacing an untaken one. Never both: the announced navigation
// brings a document that would take the kept path and load it again.
void deliver_deep_link(platform::App& app, const std::string& path);

// Links the system opened while the shell runs: the first that maps to a
// path is delivered. A payload that is not an array of URL texts counts for
// nothing.
void handle_deep_link_event(platform::App& app, const platform::Event& event);

// Registers handle_deep_link_event for the deep-link component's event.
platform::Result<platform::ListenerId> listen_deep_links(platform::App& app);

}  // namespace shell
