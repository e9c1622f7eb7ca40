#pragma once

#include "platform/core/app.hpp"
#include "x11_probe.hpp"

namespace gtk_test {

// The test binary started as "--helper=<mode> …": a short-lived app of its
// own for what one process cannot show (a second launch, a restart, another
// environment). It prints its findings as JSON lines.
int run_helper(int argc, char** argv);

// The window's geometry through the API beside what X says of it.
platform::Json geometry_report(const platform::Window& window, const XWindowFacts& facts);

// Identifier of the helpers' apps.
inline constexpr char HELPER_IDENTIFIER[] = "example.gtktest.helper";

}  // namespace gtk_test
