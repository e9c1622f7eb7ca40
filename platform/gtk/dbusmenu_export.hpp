#pragma once

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/menu.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// A menu exported over com.canonical.dbusmenu on the session bus, for a
// status-area host to show. Main thread.
class DbusmenuExport {
 public:
  using ChooseHandler = std::function<void(const std::string& id)>;

  // Fails on an entry that the export cannot carry (ready-made entries).
  // `on_choose` runs for the chosen item, after a check item's mark flipped.
  static Result<std::unique_ptr<DbusmenuExport>> create(const std::string& object_path,
                                                        const Menu& menu, ChooseHandler on_choose);
  ~DbusmenuExport();
  DbusmenuExport(const DbusmenuExport&) = delete;
  DbusmenuExport& operator=(const DbusmenuExport&) = delete;

  // The tree as exported: what a popup of our own shows.
  DbusmenuMenuitem* root() const { return root_.get(); }
  // Chooses `item` as a host's click on it would.
  static void choose(DbusmenuMenuitem* item);

 private:
  struct Node;
  DbusmenuExport() = default;
  Result<void> add_entries(DbusmenuMenuitem* parent, const std::vector<MenuEntry>& entries);
  DbusmenuMenuitem* add_item(DbusmenuMenuitem* parent, const std::string& label, bool enabled);
  static void on_activated(DbusmenuMenuitem* item, guint timestamp, gpointer data);

  ChooseHandler on_choose_;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<DbusmenuMenuitem> root_;
  std::vector<std::shared_ptr<Node>> nodes_;
};

}  // namespace platform::gtk
