/*
 * Builds the platform's default Builder on a new GTK desktop backend.
 */
#include "platform/gtk/default_builder.hpp"

#include "platform/gtk/desktop_backend.hpp"

namespace platform {

std::shared_ptr<Backend> make_desktop_backend() { return std::make_shared<gtk::DesktopBackend>(); }

Builder default_builder() { return Builder(make_desktop_backend()); }

}  // namespace platform
