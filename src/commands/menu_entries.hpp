#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/menu.hpp"

namespace shell {

// Entries made one after the other; the first creation error is kept and
// ends the list. submenu() and menu() hand the entries over.
class MenuEntries {
 public:
  template <class Entry>
  MenuEntries& add(platform::Result<Entry> entry) {
    if (!error_) {
      if (entry)
        entries_.emplace_back(std::move(entry).value());
      else
        error_ = entry.error();
    }
    return *this;
  }
  MenuEntries& separator() {
    if (!error_) entries_.emplace_back(platform::MenuSeparator{});
    return *this;
  }

  platform::Result<platform::Submenu> submenu(std::string title) {
    if (error_) return *error_;
    return platform::make_submenu(std::move(title), std::move(entries_));
  }
  platform::Result<platform::Menu> menu() {
    if (error_) return *error_;
    return platform::make_menu(std::move(entries_));
  }

 private:
  std::vector<platform::MenuEntry> entries_;
  std::optional<platform::Error> error_;
};

}  // namespace shell
