/*
 * Turns the platform's menu entries into a GMenu tree and collects each item's accelerator for the
 * caller. A table maps every predefined kind to its action, GTK label and accelerator, and kinds
 * without an action are left out of the model. Own items all point at the same two app actions
 * with their id as the target, so one pair of actions serves every item. Separators split
 * consecutive items into sections, empty sections are dropped, and check items are refused with an
 * error.
 */
#include "platform/gtk/menu_model.hpp"

#include <gtk/gtk.h>

#include <array>

namespace platform::gtk {
namespace {

struct PredefinedRow {
  PredefinedKind kind;
  const char* action;  // null where this desktop lacks the kind
  const char* label;
  const char* accelerator;  // null for none
};

// GTK's own labels and key equivalents for the kinds.
constexpr std::array PREDEFINED = {
    PredefinedRow{PredefinedKind::about, "about", "_About", nullptr},
    PredefinedRow{PredefinedKind::services, nullptr, nullptr, nullptr},
    PredefinedRow{PredefinedKind::hide, "hide", "_Hide", nullptr},
    PredefinedRow{PredefinedKind::hide_others, nullptr, nullptr, nullptr},
    PredefinedRow{PredefinedKind::show_all, nullptr, nullptr, nullptr},
    PredefinedRow{PredefinedKind::quit, "quit", "_Quit", "<Control>q"},
    PredefinedRow{PredefinedKind::close_window, "close-window", "_Close Window", "<Control>w"},
    PredefinedRow{PredefinedKind::undo, "undo", "_Undo", "<Control>z"},
    PredefinedRow{PredefinedKind::redo, "redo", "_Redo", "<Control><Shift>z"},
    PredefinedRow{PredefinedKind::cut, "cut", "Cu_t", "<Control>x"},
    PredefinedRow{PredefinedKind::copy, "copy", "_Copy", "<Control>c"},
    PredefinedRow{PredefinedKind::paste, "paste", "_Paste", "<Control>v"},
    PredefinedRow{PredefinedKind::select_all, "select-all", "Select _All", "<Control>a"},
    PredefinedRow{PredefinedKind::fullscreen, "fullscreen", "_Full Screen", "F11"},
    PredefinedRow{PredefinedKind::minimize, "minimize", "Mi_nimize", nullptr},
    PredefinedRow{PredefinedKind::maximize, "maximize", "Ma_ximize", nullptr},
};

// Linear lookup; a kind missing from the table yields the first row, the about row.
const PredefinedRow& row_of(PredefinedKind kind) {
  for (const auto& row : PREDEFINED)
    if (row.kind == kind) return row;
  return PREDEFINED[0];
}

// GMenu labels take "_" as a mnemonic mark; a label given by the
// application means its underscores.
std::string literal_label(const std::string& label) {
  // Each underscore is doubled, for example "my_file" becomes "my__file", which GMenu shows as a
  // single underscore.
  std::string out;
  for (char c : label) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

guint key_value(const std::string& key) {
  struct Named {
    const char* name;
    guint keyval;
  };
  static constexpr Named NAMED[] = {
      {"Home", GDK_KEY_Home},      {"End", GDK_KEY_End},
      {"PageUp", GDK_KEY_Page_Up}, {"PageDown", GDK_KEY_Page_Down},
      {"Up", GDK_KEY_Up},          {"Down", GDK_KEY_Down},
      {"Left", GDK_KEY_Left},      {"Right", GDK_KEY_Right},
      {"Enter", GDK_KEY_Return},   {"Escape", GDK_KEY_Escape},
      {"Tab", GDK_KEY_Tab},        {"Space", GDK_KEY_space},
      {"Plus", GDK_KEY_plus},      {"Backspace", GDK_KEY_BackSpace},
      {"Delete", GDK_KEY_Delete},  {"Insert", GDK_KEY_Insert},
  };
  // A single character is taken as a key by itself. For example "A" and "a" both give the a key,
  // and "1" gives the 1 key.
  if (key.size() == 1) {
    const char c = key[0];
    // Accelerators name letters by their lower-case key.
    return gdk_unicode_to_keyval(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  // Names match case-sensitively, so "home" is not found.
  for (const auto& named : NAMED)
    if (key == named.name) return named.keyval;
  // A lone "F" is handled by the single-character step as the letter, so only two or more
  // characters reach here. For example "F5" gives GDK_KEY_F1 + 4.
  if (key.size() >= 2 && key[0] == 'F') return GDK_KEY_F1 + std::stoi(key.substr(1)) - 1;
  // Zero means no GTK key, and gtk_accelerator turns that into an empty string.
  return 0;
}

// One accels vector is shared through the recursion, so the accelerators of submenu items land in
// the same list as top-level ones.
struct ModelBuilder {
  std::vector<AccelBinding>& accels;

  Result<GObjectPtr<GMenu>> build(const std::vector<MenuEntry>& entries) {
    GObjectPtr<GMenu> menu(g_menu_new());
    GObjectPtr<GMenu> section(g_menu_new());
    // Appends the section only if it has items, then starts a fresh one. This way leading,
    // trailing or doubled separators leave no empty section.
    auto close_section = [&] {
      if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
      section.reset(g_menu_new());
    };
    for (const auto& entry : entries) {
      if (std::holds_alternative<MenuSeparator>(entry)) {
        close_section();
        continue;
      }
      auto item = build_item(entry);
      // The first error aborts the whole model, though accels may already hold the bindings of
      // earlier items.
      if (!item) return item.error();
      // A null item is a kind this desktop lacks and is skipped.
      if (item.value()) g_menu_append_item(section.get(), item.value().get());
    }
    close_section();
    return menu;
  }

  // Null for a kind left out.
  Result<GObjectPtr<GMenuItem>> build_item(const MenuEntry& entry) {
    if (const auto* own = std::get_if<MenuItem>(&entry)) {
      const std::string action =
          std::string("app.") + (own->enabled ? MENU_ITEM_ACTION : DISABLED_MENU_ITEM_ACTION);
      // The sunk reference lets the one variant serve both as the detailed name and as the item's
      // target.
      GVariantPtr target(g_variant_ref_sink(g_variant_new_string(own->id.c_str())));
      GCharPtr detailed(g_action_print_detailed_name(action.c_str(), target.get()));
      GObjectPtr<GMenuItem> item(g_menu_item_new(literal_label(own->label).c_str(), nullptr));
      g_menu_item_set_action_and_target_value(item.get(), action.c_str(), target.get());
      if (!own->accelerator.empty()) {
        auto parsed = parse_accelerator(own->accelerator);
        if (!parsed) return parsed.error();
        const std::string accel = gtk_accelerator(*parsed);
        if (accel.empty()) return Error{"the key of `" + own->accelerator + "` has no GTK name"};
        g_menu_item_set_attribute(item.get(), "accel", "s", accel.c_str());
        // The detailed name, not the shared action name, is bound, so each accelerator activates
        // its own item's id.
        accels.push_back({detailed.get(), accel});
      }
      return item;
    }
    if (const auto* check = std::get_if<CheckMenuItem>(&entry))
      return Error{"the check item `" + check->id + "` can only be shown in a tray menu"};
    if (const auto* predefined = std::get_if<PredefinedItem>(&entry)) {
      const PredefinedRow& row = row_of(predefined->kind);
      // An empty pointer marks the kind as left out.
      if (!row.action) return GObjectPtr<GMenuItem>();
      // An application-given label is made literal, while the table's label keeps its mnemonic
      // underscore.
      const std::string label = predefined->label ? literal_label(*predefined->label) : row.label;
      const std::string action = std::string("app.") + row.action;
      GObjectPtr<GMenuItem> item(g_menu_item_new(label.c_str(), action.c_str()));
      if (row.accelerator) {
        g_menu_item_set_attribute(item.get(), "accel", "s", row.accelerator);
        // Predefined actions take no parameter, so the plain action name is the binding.
        accels.push_back({action, row.accelerator});
      }
      return item;
    }
    // The only alternative left is Submenu; std::get would throw for anything else.
    const auto& submenu = std::get<Submenu>(entry);
    auto model = build(submenu.entries);
    if (!model) return model.error();
    GObjectPtr<GMenuItem> item(g_menu_item_new_submenu(literal_label(submenu.title).c_str(),
                                                       G_MENU_MODEL(model.value().get())));
    // A submenu follows the state of its action: the disabled one greys it.
    if (!submenu.enabled)
      g_menu_item_set_action_and_target(item.get(),
                                        (std::string("app.") + DISABLED_MENU_ITEM_ACTION).c_str(),
                                        "s", submenu.title.c_str());
    return item;
  }
};

}  // namespace

const char* predefined_action(PredefinedKind kind) {
  const char* action = row_of(kind).action;
  // Kinds without an action give an empty string rather than null.
  return action ? action : "";
}

// For example alt with key "F4" gives GDK_KEY_F4 with GDK_MOD1_MASK, which GTK names "<Alt>F4".
std::string gtk_accelerator(const Accelerator& accelerator) {
  const guint keyval = key_value(accelerator.key);
  if (!keyval) return {};
  GdkModifierType modifiers{};
  if (accelerator.control) modifiers = GdkModifierType(modifiers | GDK_CONTROL_MASK);
  if (accelerator.shift) modifiers = GdkModifierType(modifiers | GDK_SHIFT_MASK);
  if (accelerator.alt) modifiers = GdkModifierType(modifiers | GDK_MOD1_MASK);
  if (accelerator.super) modifiers = GdkModifierType(modifiers | GDK_SUPER_MASK);
  GCharPtr name(gtk_accelerator_name(keyval, modifiers));
  // A null name from GTK gives an empty string, the same result as an unknown key.
  return name ? name.get() : "";
}

Result<GObjectPtr<GMenu>> build_menu_model(const std::vector<MenuEntry>& entries,
                                           std::vector<AccelBinding>& accels) {
  return ModelBuilder{accels}.build(entries);
}

}  // namespace platform::gtk
