#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/components/tray.hpp"

namespace platform::gtk {

// What the item shows; fixed once exported.
struct SniProperties {
  std::string id;
  std::string title;
  std::string tooltip;
  // IconPixmap's pixels: ARGB32 in network byte order.
  std::vector<std::uint8_t> argb;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // When true, hosts open the menu themselves on a left click.
  bool item_is_menu = false;
  // The dbusmenu object on the same connection; "/" for none.
  std::string menu_path = "/";
};

// The host's requests, with the pointer position it gives, on the main
// thread.
struct SniCalls {
  std::function<void(int x, int y)> activate;
  std::function<void(int x, int y)> secondary_activate;
  std::function<void(int x, int y)> context_menu;
};

// The org.kde.StatusNotifierItem object, at /StatusNotifierItem on `bus`.
class SniItem {
 public:
  static constexpr char OBJECT_PATH[] = "/StatusNotifierItem";

  static Result<std::unique_ptr<SniItem>> export_on(GDBusConnection* bus, SniProperties properties,
                                                    SniCalls calls);
  ~SniItem();
  SniItem(const SniItem&) = delete;
  SniItem& operator=(const SniItem&) = delete;

 private:
  SniItem() = default;
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* property, GError** error, gpointer data);

  GDBusConnection* bus_ = nullptr;  // kept by the owner
  guint registration_ = 0;
  SniProperties properties_;
  SniCalls calls_;
};

// RGBA rows into IconPixmap's ARGB32, network byte order.
std::vector<std::uint8_t> argb_network_order(const IconPixels& pixels);

}  // namespace platform::gtk
