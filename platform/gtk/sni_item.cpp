/*
 * Publishes one org.kde.StatusNotifierItem object on a D-Bus connection and answers the host's
 * property reads and method calls from data fixed at export. export_on registers the object with
 * an introspection node parsed once and a shared vtable, passing the SniItem itself as user data,
 * so the static callbacks reach its properties and callbacks; the destructor unregisters it. Each
 * property read builds a new GVariant, and argb_network_order prepares the pixel bytes IconPixmap
 * carries.
 */
#include "platform/gtk/sni_item.hpp"

#include <cstring>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char INTERFACE[] = "org.kde.StatusNotifierItem";

// Each property's type here is the signature on_get_property builds for that name; the method
// arguments here are what on_method reads.
constexpr char INTROSPECTION[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  </interface>
</node>)xml";

GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

GVariant* pixmaps(const SniProperties& p) {
  // No pixels give an empty array rather than a zero-sized pixmap.
  if (p.argb.empty()) return no_pixmaps();
  // Element size 1: the byte vector is copied into the variant whole.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(), p.argb.size(), 1);
  GVariant* pixmap = g_variant_new("(ii@ay)", p.width, p.height, bytes);
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
}

}  // namespace

// The output has the same length as the input; each 4-byte group R,G,B,A becomes A,R,G,B, so
// 10,20,30,255 gives 255,10,20,30. Bytes past the last full group stay 0.
std::vector<std::uint8_t> argb_network_order(const IconPixels& pixels) {
  std::vector<std::uint8_t> argb(pixels.rgba.size());
  for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
    argb[i] = pixels.rgba[i + 3];
    argb[i + 1] = pixels.rgba[i];
    argb[i + 2] = pixels.rgba[i + 1];
    argb[i + 3] = pixels.rgba[i + 2];
  }
  return argb;
}

Result<std::unique_ptr<SniItem>> SniItem::export_on(GDBusConnection* bus, SniProperties properties,
                                                    SniCalls calls) {
  assert_main_thread();
  // Parsed on the first export and kept for the process; later items share it.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
  static const GDBusInterfaceVTable vtable{
      &SniItem::on_method, &SniItem::on_get_property, nullptr, {}};
  std::unique_ptr<SniItem> item(new SniItem());
  item->bus_ = bus;
  item->properties_ = std::move(properties);
  item->calls_ = std::move(calls);
  GError* raw_error = nullptr;
  // The raw pointer stays valid after return, since moving the unique_ptr does not move the item.
  item->registration_ = g_dbus_connection_register_object(
      bus, OBJECT_PATH, g_dbus_node_info_lookup_interface(node, INTERFACE), &vtable, item.get(),
      nullptr, &raw_error);
  GErrorPtr error(raw_error);
  // A registration id of 0 means GDBus refused the object, and raw_error says why.
  if (!item->registration_)
    return Error{std::string("the tray item cannot be exported: ") +
                 (error ? error->message : "unknown error")};
  return item;
}

SniItem::~SniItem() {
  // Only a registered item has something to undo; bus_ must still be open, as the owner keeps it.
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
}

void SniItem::on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  guarded([&] {
    auto* self = static_cast<SniItem*>(data);
    const std::string name = method;
    // Answered first: what the call sets off may take its time.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Scroll's arguments are (is), not (ii), and it does nothing here.
    if (name == "Scroll") return;
    gint32 x = 0, y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // GDBus dispatches only methods declared in INTROSPECTION, so any name besides Activate and
    // SecondaryActivate is ContextMenu.
    const auto& call = name == "Activate"            ? self->calls_.activate
                       : name == "SecondaryActivate" ? self->calls_.secondary_activate
                                                     : self->calls_.context_menu;
    // A callback left empty in SniCalls makes the call a no-op.
    if (call) call(x, y);
  });
}

GVariant* SniItem::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* property, GError** error, gpointer data) {
  return guarded([&]() -> GVariant* {
    const auto& p = static_cast<SniItem*>(data)->properties_;
    const std::string name = property;
    // Category, Status and WindowId are fixed; the rest come from the properties given at export.
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(p.id.c_str());
    if (name == "Title") return g_variant_new_string(p.title.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return pixmaps(p);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
    // The fields are icon name, icon pixmaps, title and description: the tooltip text goes in the
    // title, the rest stay empty.
    if (name == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), p.tooltip.c_str(), "");
    if (name == "ItemIsMenu") return g_variant_new_boolean(p.item_is_menu);
    // g_variant_new_object_path needs a valid object path, so menu_path may not be empty.
    if (name == "Menu") return g_variant_new_object_path(p.menu_path.c_str());
    // Named icons stay empty, so hosts draw from IconPixmap.
    if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
        name == "AttentionIconName" || name == "AttentionMovieName")
      return g_variant_new_string("");
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
  });
}

}  // namespace platform::gtk
