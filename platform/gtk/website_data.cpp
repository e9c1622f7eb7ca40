/*
 * Clears every kind of website data in a view's session and reports the outcome to an optional
 * handler. The handler is moved to the heap and passed as the async call's data. finished takes it
 * back into a unique_ptr, so it is freed whether or not it is called.
 */
#include "platform/gtk/website_data.hpp"

#include <memory>
#include <string>

#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {
namespace {

void finished(GObject* source, GAsyncResult* result, gpointer data) {
  // Owned first, so the handler is freed on every path, including when guarded catches.
  std::unique_ptr<ClearedHandler> cleared(static_cast<ClearedHandler*>(data));
  guarded([&] {
    GError* raw_error = nullptr;
    const bool done = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                               result, &raw_error);
    GErrorPtr error(raw_error);
    // An empty handler asks for no report; the error is still freed by GErrorPtr.
    if (!*cleared) return;
    if (done)
      (*cleared)(ok());
    else
      (*cleared)(Error{std::string("the browsing data could not be cleared: ") +
                       (error ? error->message : "unknown error")});
  });
}

}  // namespace

void clear_website_data(WebKitWebView* view, ClearedHandler cleared) {
  // A time span of 0 clears data of any age.
  webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(view),
                                    WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, finished,
                                    new ClearedHandler(std::move(cleared)));
}

}  // namespace platform::gtk
