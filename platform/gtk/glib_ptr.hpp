#pragma once

#include <glib-object.h>

#include <exception>
#include <memory>
#include <source_location>

#include "platform/base/panic.hpp"

namespace platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// An owned reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns ("transfer full").
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Keeps a reference of our own; sinks a floating one.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

struct GFreeDeleter {
  void operator()(gpointer data) const { g_free(data); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GVariantDeleter {
  void operator()(GVariant* variant) const {
    if (variant) g_variant_unref(variant);
  }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// The body of every C callback: nothing may unwind into GLib.
template <class F>
auto guarded(F&& body, std::source_location where = std::source_location::current()) noexcept
    -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    panic_from_exception(std::current_exception(), where);
  }
}

// Connects `callback` with a weak reference to `target` as its data: the
// handler reaches a live target or none, and the reference dies with the
// connection.
template <class T>
gulong connect_weak(gpointer instance, const char* signal, GCallback callback,
                    const std::shared_ptr<T>& target) {
  return g_signal_connect_data(
      instance, signal, callback, new std::weak_ptr<T>(target),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<T>*>(data); },
      GConnectFlags{});
}

// The target of a handler connected with connect_weak, if it still lives.
template <class T>
std::shared_ptr<T> weak_target(gpointer data) {
  return static_cast<std::weak_ptr<T>*>(data)->lock();
}

}  // namespace platform::gtk
