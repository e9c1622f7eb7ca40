#include "platform/core/app.hpp"

namespace platform {

// In a file of its own: only programs that link a real backend pull it in.
Builder Builder::default_builder() { return Builder(make_desktop_backend()); }

}  // namespace platform
