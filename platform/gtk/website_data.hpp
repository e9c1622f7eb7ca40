#pragma once

#include <webkit2/webkit2.h>

#include "platform/core/window.hpp"

namespace platform::gtk {

// Removes every kind of browsing data of `view`'s session; `cleared`, when
// given, runs once that has ended. Main thread.
void clear_website_data(WebKitWebView* view, ClearedHandler cleared);

}  // namespace platform::gtk
