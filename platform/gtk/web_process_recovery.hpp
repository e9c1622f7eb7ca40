#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/core/page_recovery.hpp"

namespace platform::gtk {

// How long a page may take to answer a script before it counts as hung: as
// long as WebKit waits before it calls a web process unresponsive.
inline constexpr std::chrono::milliseconds SCRIPT_ANSWER_PATIENCE{3000};

WebProcessEnd web_process_end(WebKitWebProcessTerminationReason reason);

// Carries `navigation` out in `view` without its page. A reload of a view
// that has no page in its history yet loads the address it is loading, or
// `first_url`. Main thread.
void navigate_natively(WebKitWebView* view, const NativeNavigation& navigation,
                       const std::string& first_url);

// Runs `script` in the top frame's page; `unanswered` runs on the main
// thread when the page has not answered within SCRIPT_ANSWER_PATIENCE.
// Main thread.
void evaluate_watched(WebKitWebView* view, const std::string& script,
                      std::function<void()> unanswered);

// The error page of a page whose web process ended again soon after it was
// reloaded; a reload from it asks for `uri` again. Main thread.
void show_ended_process_page(WebKitWebView* view, const char* uri);

}  // namespace platform::gtk
