/*
 * Lets a test act on built tray icons. FakeTrays records every icon that add() builds, unless a
 * failure text has been set. find() returns the most recent icon with a given id. A FakeTray holds
 * the options it was built with and replays user actions into their callbacks, but only while its
 * app is still alive.
 */
#include "platform/fake/fake_tray.hpp"

#include <variant>

namespace platform::fake {
namespace {

// The item `id` among `entries`, submenus included: a check item's mark, or
// none for a plain item. False when there is no such item.
bool find_item(const std::vector<MenuEntry>& entries, const std::string& id,
               std::shared_ptr<CheckMark>& mark) {
  for (const auto& entry : entries) {
    // A plain item leaves `mark` untouched, so the caller's null pointer means "no mark".
    if (const auto* item = std::get_if<MenuItem>(&entry); item && item->id == id) return true;
    if (const auto* check = std::get_if<CheckMenuItem>(&entry); check && check->id == id) {
      mark = check->mark;
      return true;
    }
    // Submenus are searched depth-first in entry order, so the first item with the id wins.
    if (const auto* sub = std::get_if<Submenu>(&entry); sub && find_item(sub->entries, id, mark))
      return true;
  }
  return false;
}

}  // namespace

bool FakeTray::choose(const std::string& id) {
  std::shared_ptr<CheckMark> mark;
  if (!options_.menu || !find_item(options_.menu->entries, id, mark)) return false;
  if (mark) {
    // The mark flips only when its current state can be read; the result of set_checked is
    // discarded.
    if (auto checked = mark->checked()) (void)mark->set_checked(!*checked);
  }
  // The mark still flips when the app is gone, but no menu event is sent.
  if (auto app = app_.lock(); app && options_.on_menu_event) options_.on_menu_event(app, id);
  return true;
}

void FakeTray::send(const TrayIconEvent& event) {
  if (auto app = app_.lock(); app && options_.on_icon_event)
    options_.on_icon_event(TrayIcon(options_.id, app), event);
}

Result<void> FakeTrays::add(AppHandle app, const TrayIconOptions& options) {
  std::lock_guard lock(mutex_);
  // On failure nothing is recorded, so count() does not include the icon.
  if (failure_) return Error{*failure_};
  trays_.push_back(std::make_shared<FakeTray>(std::move(app), options));
  return ok();
}

void FakeTrays::fail_with(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

std::shared_ptr<FakeTray> FakeTrays::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  // The search runs from the back, so an icon rebuilt with the same id replaces the older one in
  // find().
  for (auto it = trays_.rbegin(); it != trays_.rend(); ++it)
    if ((*it)->options().id == id) return *it;
  return nullptr;
}

std::size_t FakeTrays::count() const {
  std::lock_guard lock(mutex_);
  return trays_.size();
}

}  // namespace platform::fake
