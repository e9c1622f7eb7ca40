/*
 * Supplies the platform layer's desktop backend as a shared GTK DesktopBackend.
 */
#include "platform/gtk/desktop_backend.hpp"

namespace platform {

std::shared_ptr<Backend> make_desktop_backend() { return std::make_shared<gtk::DesktopBackend>(); }

}  // namespace platform
