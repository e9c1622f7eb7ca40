#pragma once

// The messages between the UI process and the page-API web extension.
namespace platform::gtk::page_messages {

// UI -> page, no reply: an event for the top frame's listeners.
// Parameters "(ss)": event name, payload as JSON text.
inline constexpr char EVENT[] = "desktop.event";
inline constexpr char EVENT_FORMAT[] = "(ss)";

// Page -> UI: a command call. Parameters "(ssss)": command name, arguments as
// JSON text, the calling document's own URL and its serialized origin.
inline constexpr char INVOKE[] = "desktop.invoke";
inline constexpr char INVOKE_FORMAT[] = "(ssss)";

// The reply to an invoke. Parameters "(bs)": resolved or rejected, the
// result or the error as JSON text.
inline constexpr char INVOKE_REPLY[] = "desktop.invoke-reply";
inline constexpr char INVOKE_REPLY_FORMAT[] = "(bs)";

// Not a message: the expression that gives, in a top frame's document from
// its start, the id of the web page it is shown in (webkit_web_page_get_id,
// webkit_web_view_get_page_id). A window's own scripts test it, as views
// opened from a window share its user content.
inline constexpr char PAGE_ID_EXPRESSION[] = "window.__DESKTOP__.page";

}  // namespace platform::gtk::page_messages
