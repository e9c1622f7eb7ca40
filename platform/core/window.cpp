/*
 * Window methods that check their input before handing it to the backend.
 */
#include "platform/core/window.hpp"

#include <cmath>

namespace platform {

Result<void> Window::set_zoom(double factor) const {
  // NaN, infinities, zero and negative factors are refused before reaching the backend.
  if (!std::isfinite(factor) || factor <= 0) return Error{"invalid zoom factor"};
  return impl_->set_zoom(factor);
}

Result<void> Window::popup_menu(const Menu& menu) const {
  if (auto r = check_menu(menu); !r) return r;
  return impl_->popup_menu(menu);
}

}  // namespace platform
