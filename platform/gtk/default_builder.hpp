#pragma once

#include <memory>

#include "platform/core/builder.hpp"

namespace platform {

// The real desktop backend: GTK, WebKitGTK and the desktop's D-Bus services.
std::shared_ptr<Backend> make_desktop_backend();

// A builder on the real desktop backend.
Builder default_builder();

}  // namespace platform
