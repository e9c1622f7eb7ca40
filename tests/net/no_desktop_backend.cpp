// The real-network tests run the shell on the fake backend; the desktop
// backend is not linked into them.
#include "platform/app.hpp"

namespace platform {

std::shared_ptr<Backend> make_desktop_backend() { return nullptr; }

}  // namespace platform
