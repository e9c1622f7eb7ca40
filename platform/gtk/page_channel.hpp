#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/core/app.hpp"

namespace platform::gtk {

// Where command calls from pages go.
using CommandRoute = std::function<void(App&, CommandCall)>;

// Takes a message that a page's API sent to its web view. A command call is
// handed to `route` with the window's label and the calling document's URL,
// which the web extension attached, or no URL when the document's origin is
// not its URL's own (opaque or inherited); the reply goes back when the
// call's responder settles, from any thread. False for a message of another
// kind.
bool receive_page_message(WebKitUserMessage* message, App& app, const std::string& window_label,
                          const CommandRoute& route);

// Hands `event` to the listeners of the page in `view`.
void send_event_to_page(WebKitWebView* view, const Event& event);

}  // namespace platform::gtk
