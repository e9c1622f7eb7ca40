/*
 * Restores saved window geometry and flags before a window is shown, then follows each window
 * through GTK signals and writes the state file as it changes. Each tracked window has a heap
 * Tracked record, keyed by its GtkWindow in tracked_ and passed as the signal data. Its signals
 * lead to changed, which captures the state and, when the file's entry differs, schedules one
 * delayed save shared by all windows. On destroy the record is captured a last time, its handlers
 * are disconnected, it is erased and the file is written at once. Save failures go to standard
 * error only.
 */
#include "platform/gtk/window_state.hpp"

#include <iostream>

#include "platform/gtk/display.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

// Moves and resizes come in bursts; the file is written once they settle.
constexpr guint SAVE_DELAY_MS = 300;

}  // namespace

// Signal data for one window. keeper lets the static callbacks reach the member functions.
struct WindowStateKeeper::Tracked {
  WindowStateKeeper* keeper;
  std::string label;
  GtkWindow* window;
  // Starts from the saved entry and is overwritten only with what capture can read, so a maximized
  // window keeps its last normal size.
  SavedWindowState state;
};

namespace {

// The window's state now. Size and position are taken only from a normal
// window on screen: those of a maximized, full-screen or minimized one are
// not what it returns to.
void capture(WindowStateKeeper::Tracked& tracked) {
  GtkWidget* widget = GTK_WIDGET(tracked.window);
  GdkWindow* surface = gtk_widget_get_window(widget);
  // An unrealized or unmapped window has nothing to read, and the previous state stays.
  if (!surface || !gtk_widget_get_mapped(widget)) return;
  const GdkWindowState flags = gdk_window_get_state(surface);
  const bool maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
  const bool fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  tracked.state.maximized = maximized;
  tracked.state.fullscreen = fullscreen;
  tracked.state.decorations = gtk_window_get_decorated(tracked.window) != FALSE;
  // For example, a maximized window updates only its flags. Width, height and position stay those
  // of its last normal state, which restore then sets as the default size beneath the maximize.
  if (maximized || fullscreen || (flags & GDK_WINDOW_STATE_ICONIFIED)) return;
  int width = 0, height = 0;
  gtk_window_get_size(tracked.window, &width, &height);
  tracked.state.width = width;
  tracked.state.height = height;
  // Position is read only where the display reports window positions; otherwise the saved x and y
  // stay as they were.
  if (window_positions_known()) {
    int x = 0, y = 0;
    gtk_window_get_position(tracked.window, &x, &y);
    tracked.state.x = x;
    tracked.state.y = y;
  }
}

WindowStateKeeper::Tracked* tracked_of(gpointer data) {
  return static_cast<WindowStateKeeper::Tracked*>(data);
}

}  // namespace

WindowStateKeeper::WindowStateKeeper(WindowStateFile file) : file_(std::move(file)) {
  // The file is read once, here. After that the in-memory entries are the state, and each save
  // writes all of them.
  file_.load();
}

WindowStateKeeper::~WindowStateKeeper() {
  // A pending save holds this keeper as its data, so it is removed before the keeper is destroyed.
  if (pending_save_) g_source_remove(pending_save_);
}

bool WindowStateKeeper::restore(const std::string& label, GtkWindow* window, bool resizable) {
  assert_main_thread();
  auto saved = file_.find(label);
  if (!saved) return false;
  // A window the user cannot resize keeps the size its builder gave it.
  if (resizable && saved->width && saved->height)
    gtk_window_set_default_size(window, *saved->width, *saved->height);
  // Both coordinates must be present; the result tells the caller whether the window was moved.
  const bool placed = window_positions_known() && saved->x && saved->y;
  if (placed) gtk_window_move(window, *saved->x, *saved->y);
  if (saved->decorations) gtk_window_set_decorated(window, *saved->decorations);
  // Before the window is shown these take effect when it first appears.
  if (saved->maximized.value_or(false)) gtk_window_maximize(window);
  if (saved->fullscreen.value_or(false)) gtk_window_fullscreen(window);
  return placed;
}

void WindowStateKeeper::track(const std::string& label, GtkWindow* window) {
  assert_main_thread();
  // Its heap address is the signal data and stays stable while tracked_ owns it.
  auto tracked = std::make_unique<Tracked>(Tracked{this, label, window, {}});
  // A window that is never shown keeps what was saved for it.
  if (auto saved = file_.find(label)) tracked->state = *saved;
  // One callback serves all three events; returning FALSE lets GTK's own handlers still see each
  // event.
  auto on_change = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
    guarded([&] { tracked_of(data)->keeper->changed(*tracked_of(data)); });
    return FALSE;
  };
  g_signal_connect(window, "configure-event", G_CALLBACK(on_change), tracked.get());
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_change), tracked.get());
  g_signal_connect(window, "map-event", G_CALLBACK(on_change), tracked.get());
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     guarded([&] { tracked_of(data)->keeper->destroyed(*tracked_of(data)); });
                   }),
                   tracked.get());
  tracked_[window] = std::move(tracked);
}

void WindowStateKeeper::changed(Tracked& tracked) {
  capture(tracked);
  // put returns false when the entry is unchanged, and then nothing is scheduled; nothing is
  // scheduled either when a save is already pending. For example, a burst of configure events
  // within 300 ms starts one timer, and that save then captures every window once.
  if (!file_.put(tracked.label, tracked.state) || pending_save_) return;
  pending_save_ = g_timeout_add(
      SAVE_DELAY_MS,
      +[](gpointer data) -> gboolean {
        guarded([&] {
          auto* keeper = static_cast<WindowStateKeeper*>(data);
          // Cleared before saving, so a change made during the save can schedule a new one.
          keeper->pending_save_ = 0;
          keeper->save_all();
        });
        return G_SOURCE_REMOVE;
      },
      this);
}

void WindowStateKeeper::destroyed(Tracked& tracked) {
  capture(tracked);
  file_.put(tracked.label, tracked.state);
  GtkWindow* window = tracked.window;
  // Disconnected before the record is erased, since every handler holds the record's address.
  g_signal_handlers_disconnect_by_data(window, &tracked);
  tracked_.erase(window);
  // Written at once rather than through the timer.
  write();
}

void WindowStateKeeper::save_all() {
  assert_main_thread();
  for (auto& [window, tracked] : tracked_) {
    capture(*tracked);
    file_.put(tracked->label, tracked->state);
  }
  write();
}

void WindowStateKeeper::write() {
  // A failed write is only logged. The entries stay in memory, and the next save writes them
  // again.
  if (auto saved = file_.save(); !saved)
    std::cerr << "window state not saved to " << file_.path().string() << ": "
              << saved.error().message << '\n';
}

}  // namespace platform::gtk
