/*
 * Validates menu entries and builds them. Each make_ function assembles an entry, runs it through
 * the same checks and returns the first error instead of the entry. check_entries walks a list in
 * order and stops at the first failing entry, recursing into submenus, so check_menu reaches
 * faults at any depth.
 */
#include "platform/core/menu.hpp"

#include "platform/core/accelerator.hpp"

namespace platform {
namespace {

// Declared ahead because check_entries and check_entry call each other for submenus.
Result<void> check_entry(const MenuEntry& entry);

Result<void> check_entries(const std::vector<MenuEntry>& entries) {
  for (const auto& entry : entries)
    if (auto r = check_entry(entry); !r) return r;
  return ok();
}

Result<void> check_id(const std::string& id) {
  if (id.empty()) return Error{"a menu item needs an id"};
  return ok();
}

Result<void> check_entry(const MenuEntry& entry) {
  if (const auto* item = std::get_if<MenuItem>(&entry)) {
    if (auto r = check_id(item->id); !r) return r;
    // Only non-empty accelerator text is parsed; a failed parse is returned as this entry's fault.
    if (!item->accelerator.empty())
      if (auto parsed = parse_accelerator(item->accelerator); !parsed) return parsed.error();
    return ok();
  }
  if (const auto* check = std::get_if<CheckMenuItem>(&entry)) {
    if (auto r = check_id(check->id); !r) return r;
    // A check item put together by hand can carry a null mark, which is refused here.
    if (!check->mark) return Error{"the check item `" + check->id + "` has no mark"};
    return ok();
  }
  if (const auto* submenu = std::get_if<Submenu>(&entry)) return check_entries(submenu->entries);
  // Separators and predefined items carry nothing to check.
  return ok();
}

}  // namespace

Result<MenuItem> make_menu_item(std::string id, std::string label, bool enabled,
                                std::string accelerator) {
  MenuItem item{std::move(id), std::move(label), enabled, std::move(accelerator)};
  if (auto r = check_entry(item); !r) return r.error();
  return item;
}

Result<CheckMenuItem> make_check_menu_item(std::string id, std::string label, bool enabled,
                                           bool checked) {
  CheckMenuItem item{std::move(id), std::move(label), enabled,
                     std::make_shared<CheckMark>(checked)};
  if (auto r = check_entry(item); !r) return r.error();
  return item;
}

// Nothing is checked, so this never fails.
Result<PredefinedItem> make_predefined_item(PredefinedKind kind, std::optional<std::string> label) {
  return PredefinedItem{kind, std::move(label)};
}

Result<Submenu> make_submenu(std::string title, std::vector<MenuEntry> entries, bool enabled) {
  if (auto r = check_entries(entries); !r) return r.error();
  return Submenu{std::move(title), std::move(entries), enabled};
}

Result<Menu> make_menu(std::vector<MenuEntry> entries) {
  if (auto r = check_entries(entries); !r) return r.error();
  return Menu{std::move(entries)};
}

Result<void> check_menu(const Menu& menu) { return check_entries(menu.entries); }

}  // namespace platform
