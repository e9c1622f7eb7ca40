/*
 * Exports a Menu as a libdbusmenu item tree served at an object path. create builds the tree
 * recursively through add_entries and only then starts the server on the finished root. Each plain
 * or check item gets a Node, which the activation signal receives as its data; nodes_ keeps the
 * Nodes alive as long as the export. A check item's mark is mirrored into the tree through a weak
 * reference to its Node, posted to the main thread, so a change after the export is gone does
 * nothing.
 */
#include <libdbusmenu-glib/client.h>

#include "platform/gtk/dbusmenu_export.hpp"

#include <libdbusmenu-glib/menuitem.h>

#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {

// What a click on one exported item does.
struct DbusmenuExport::Node {
  // Lets the static signal handler reach on_choose_.
  DbusmenuExport* owner = nullptr;
  std::string id;
  // Set only for check items; on_activated flips it.
  std::shared_ptr<CheckMark> mark;
  DbusmenuMenuitem* item = nullptr;  // owned by the tree
};

namespace {

// dbusmenu labels mark the mnemonic with "_": a label's own is doubled.
std::string escaped_label(const std::string& label) {
  std::string out;
  for (char c : label) {
    // "Save_As" becomes "Save__As", so the underscore shows as written instead of marking a
    // mnemonic.
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

void show_mark(DbusmenuMenuitem* item, bool checked) {
  dbusmenu_menuitem_property_set_int(
      item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
      checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

}  // namespace

Result<std::unique_ptr<DbusmenuExport>> DbusmenuExport::create(const std::string& object_path,
                                                               const Menu& menu,
                                                               ChooseHandler on_choose) {
  assert_main_thread();
  std::unique_ptr<DbusmenuExport> exported(new DbusmenuExport());
  exported->on_choose_ = std::move(on_choose);
  exported->root_ = adopt(dbusmenu_menuitem_new());
  // A failing entry ends create before any server exists, and the partly built tree is released
  // with `exported`.
  if (auto r = exported->add_entries(exported->root_.get(), menu.entries); !r) return r.error();
  exported->server_ = adopt(dbusmenu_server_new(object_path.c_str()));
  dbusmenu_server_set_root(exported->server_.get(), exported->root_.get());
  return exported;
}

DbusmenuExport::~DbusmenuExport() {
  // Handlers are disconnected while the Nodes still exist, so a later activation cannot reach
  // freed data.
  for (const auto& node : nodes_) g_signal_handlers_disconnect_by_data(node->item, node.get());
}

DbusmenuMenuitem* DbusmenuExport::add_item(DbusmenuMenuitem* parent, const std::string& label,
                                           bool enabled) {
  DbusmenuMenuitem* item = dbusmenu_menuitem_new();
  dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, escaped_label(label).c_str());
  dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
  dbusmenu_menuitem_child_append(parent, item);
  // The returned pointer stays valid only while the parent keeps the item in the tree.
  g_object_unref(item);  // the parent holds it
  return item;
}

Result<void> DbusmenuExport::add_entries(DbusmenuMenuitem* parent,
                                         const std::vector<MenuEntry>& entries) {
  for (const auto& entry : entries) {
    auto node = std::make_shared<Node>();
    node->owner = this;
    if (const auto* item = std::get_if<MenuItem>(&entry)) {
      node->id = item->id;
      node->item = add_item(parent, item->label, item->enabled);
    } else if (const auto* check = std::get_if<CheckMenuItem>(&entry)) {
      node->id = check->id;
      node->mark = check->mark;
      node->item = add_item(parent, check->label, check->enabled);
      dbusmenu_menuitem_property_set(node->item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                     DBUSMENU_MENUITEM_TOGGLE_CHECK);
      auto checked = check->mark->checked();
      // A mark whose state is unknown shows as unchecked.
      show_mark(node->item, checked && *checked);
      // Whoever sets the mark, on whatever thread: the exported item follows.
      check->mark->on_change([weak = std::weak_ptr<Node>(node)](bool checked) {
        run_on_main([weak, checked] {
          if (auto live = weak.lock()) show_mark(live->item, checked);
        });
      });
    } else if (std::holds_alternative<MenuSeparator>(entry)) {
      // Separators and submenu headers get no Node, so clicks on them are never reported.
      DbusmenuMenuitem* separator = dbusmenu_menuitem_new();
      dbusmenu_menuitem_property_set(separator, DBUSMENU_MENUITEM_PROP_TYPE,
                                     DBUSMENU_CLIENT_TYPES_SEPARATOR);
      dbusmenu_menuitem_child_append(parent, separator);
      g_object_unref(separator);
      continue;
    } else if (const auto* submenu = std::get_if<Submenu>(&entry)) {
      DbusmenuMenuitem* item = add_item(parent, submenu->title, submenu->enabled);
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                     DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
      // The first failure deep inside a submenu ends the whole build.
      if (auto r = add_entries(item, submenu->entries); !r) return r;
      continue;
    } else {
      return Error{"a tray menu here carries no ready-made entries"};
    }
    // node.get() is the signal's data; the shared_ptr moved into nodes_ keeps it valid.
    g_signal_connect(node->item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                     G_CALLBACK(&DbusmenuExport::on_activated), node.get());
    nodes_.push_back(std::move(node));
  }
  return ok();
}

void DbusmenuExport::choose(DbusmenuMenuitem* item) {
  // The int32 0 is sunk to a strong reference, which GVariantPtr releases after the event is
  // handled.
  GVariantPtr data(g_variant_ref_sink(g_variant_new_int32(0)));
  dbusmenu_menuitem_handle_event(item, DBUSMENU_MENUITEM_EVENT_ACTIVATED, data.get(), 0);
}

void DbusmenuExport::on_activated(DbusmenuMenuitem*, guint, gpointer data) {
  guarded([&] {
    auto* node = static_cast<Node*>(data);
    // The mark flips before anyone hears of the click.
    if (node->mark) {
      // A mark with unknown state is not flipped, and the result of set_checked is ignored.
      if (auto checked = node->mark->checked()) (void)node->mark->set_checked(!*checked);
    }
    if (node->owner->on_choose_) node->owner->on_choose_(node->id);
  });
}

}  // namespace platform::gtk
