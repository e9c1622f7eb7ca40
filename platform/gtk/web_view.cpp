#include "platform/gtk/web_view.hpp"

#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_messages.hpp"

namespace platform::gtk {
namespace {

void add_script(WebKitUserContentManager* content, const std::string& source,
                WebKitUserContentInjectedFrames frames) {
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// A view opened from this one runs the user content of this one, whatever
// manager it was given: WebKit makes its page in the opener's web process
// with the opener's content. The window's own scripts run only where the
// page is this view's.
void add_own_scripts(WebKitWebView* view, WebKitUserContentManager* content,
                     const std::vector<std::string>& scripts) {
  const std::string gate = std::string("if (") + page_messages::PAGE_ID_EXPRESSION +
                           " === " + std::to_string(webkit_web_view_get_page_id(view)) + ") {\n";
  for (const auto& script : scripts)
    add_script(content, gate + script + "\n}\n", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
}

}  // namespace

GdkRGBA to_gdk(const Rgba& colour) {
  return {colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0};
}

GtkWidget* create_web_view(WebKitWebContext* web_context, const WindowOptions& options,
                           const AppContext& context, WebKitWebView* related) {
  assert_main_thread();
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // A document restored from the back-forward cache would come back without
  // a fresh page API, and its old one no longer counts as current.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), options.devtools);
  if (options.user_agent)
    webkit_settings_set_user_agent(settings.get(), options.user_agent->c_str());

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  if (context.config.global_api)
    for (const auto& script : context.global_api_scripts)
      add_script(content.get(), script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);

  // A related view takes its web context from the view it is related to.
  GtkWidget* view =
      related
          ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                    settings.get(), "user-content-manager", content.get(), nullptr))
          : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "settings",
                                    settings.get(), "user-content-manager", content.get(),
                                    nullptr));
  add_own_scripts(WEBKIT_WEB_VIEW(view), content.get(), options.main_frame_scripts);
  if (options.background) {
    GdkRGBA colour = to_gdk(*options.background);
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &colour);
  }
  return view;
}

}  // namespace platform::gtk
