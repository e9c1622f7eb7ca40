#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/result.hpp"

namespace platform {

// An item of the application's own: choosing it hands `id` to the menu
// handler of the application (or of the tray that shows it).
struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  // In the menu accelerator notation ("CmdOrCtrl+Shift+R"); none when empty.
  std::string accelerator;
};

// The mark of a check item, shared by the menu that shows it and whoever
// keeps the item. A click flips it before the click is delivered.
class CheckMark {
 public:
  explicit CheckMark(bool checked) : checked_(checked) {}
  virtual ~CheckMark() = default;

  virtual Result<bool> checked() const {
    std::lock_guard lock(mutex_);
    return checked_;
  }
  // The menu that shows the mark follows it.
  virtual Result<void> set_checked(bool checked) {
    std::vector<std::function<void(bool)>> followers;
    {
      std::lock_guard lock(mutex_);
      checked_ = checked;
      followers = followers_;
    }
    for (const auto& follow : followers) follow(checked);
    return ok();
  }

  // For the menus that show the mark: `follow` runs with the new mark after
  // every change, on the thread that made it, outside the mark's lock.
  void on_change(std::function<void(bool checked)> follow) {
    std::lock_guard lock(mutex_);
    followers_.push_back(std::move(follow));
  }

 private:
  mutable std::mutex mutex_;
  bool checked_;
  std::vector<std::function<void(bool)>> followers_;
};

struct CheckMenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::shared_ptr<CheckMark> mark;
};

struct MenuSeparator {};

// Ready-made entries that the platform carries out by itself; none reaches
// an application handler.
enum class PredefinedKind {
  about,
  services,
  hide,
  hide_others,
  show_all,
  quit,
  close_window,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  fullscreen,
  minimize,
  maximize,
};

struct PredefinedItem {
  PredefinedKind kind;
  // The platform's own label when none.
  std::optional<std::string> label;
};

struct Submenu;
using MenuEntry = std::variant<MenuItem, CheckMenuItem, MenuSeparator, PredefinedItem, Submenu>;

struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
  bool enabled = true;
};

struct Menu {
  std::vector<MenuEntry> entries;
};

// Building entries, each checked as it is made: an item needs an id, and an
// accelerator text must read as one (an empty text means none).
Result<MenuItem> make_menu_item(std::string id, std::string label, bool enabled,
                                std::string accelerator);
Result<CheckMenuItem> make_check_menu_item(std::string id, std::string label, bool enabled,
                                           bool checked);
Result<PredefinedItem> make_predefined_item(PredefinedKind kind,
                                            std::optional<std::string> label = std::nullopt);
Result<Submenu> make_submenu(std::string title, std::vector<MenuEntry> entries,
                             bool enabled = true);
Result<Menu> make_menu(std::vector<MenuEntry> entries);

// The first fault of any entry, however deep: what a backend is handed has
// passed this.
Result<void> check_menu(const Menu& menu);

}  // namespace platform
