#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/core/accelerator.hpp"
#include "platform/core/menu.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// The application action that every own item activates, its id the target.
inline constexpr char MENU_ITEM_ACTION[] = "menu-item";
// The same for items that are shown but cannot be chosen.
inline constexpr char DISABLED_MENU_ITEM_ACTION[] = "menu-item-disabled";

// The application action of a ready-made kind; empty for a kind this
// desktop lacks (Services, Hide Others, Show All), which menus leave out.
const char* predefined_action(PredefinedKind kind);

// "<Control><Shift>r" for Ctrl+Shift+R.
std::string gtk_accelerator(const Accelerator& accelerator);

// A detailed action name ("app.menu-item('vq_reload')") and its accelerator.
struct AccelBinding {
  std::string action;
  std::string accelerator;
};

// The model of `entries`: separators become section breaks, labels show as
// given (an underscore is no mnemonic). The accelerators of the model's
// items are added to `accels`.
Result<GObjectPtr<GMenu>> build_menu_model(const std::vector<MenuEntry>& entries,
                                           std::vector<AccelBinding>& accels);

}  // namespace platform::gtk
