/*
 * Reads window state straight from the X server and the window manager for the tests, and sends
 * the requests a user would make through the window manager. Every function except has opens a
 * Display connection of its own, which DisplayPtr closes on return, so no connection or atom
 * outlives a call and callers need no setup. Property reads go through property(), which returns
 * the raw items as a vector; titles, state and action lists are built on it, and find_window walks
 * the window tree comparing titles. Requests are flushed before their connection closes so that
 * they reach the server.
 */
#include "x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace gtk_test {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// XOpenDisplay(nullptr) uses the DISPLAY environment variable; on failure the pointer is null and
// no deleter runs.
DisplayPtr open_display() { return DisplayPtr(XOpenDisplay(nullptr)); }

// One property as raw items; empty when absent.
template <class T>
std::vector<T> property(Display* display, XWindowId window, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<T> out;
  // Asks for at most 1024 32-bit units from offset 0, without deleting the property; anything
  // beyond that is left unread.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                         &actual, &format, &count, &remaining, &data) == Success &&
      data) {
    // Format-32 items come as longs.
    auto* items = reinterpret_cast<unsigned long*>(data);
    if (format == 32)
      for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<T>(items[i]));
    else if (format == 8)
      for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<T>(data[i]));
    // Xlib allocates the returned data, so it is freed here once the items have been copied.
    XFree(data);
  }
  return out;
}

// The bytes of a format-8 property; the length comes from the item count, so no terminator is
// needed.
std::string text_property(Display* display, XWindowId window, const char* name, Atom type) {
  auto bytes = property<unsigned char>(display, window, name, type);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> atom_names(Display* display, const std::vector<Atom>& atoms) {
  std::vector<std::string> names;
  for (Atom atom : atoms) {
    char* name = XGetAtomName(display, atom);
    if (name) names.emplace_back(name), XFree(name);
  }
  return names;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME only when the former is empty or
// absent.
std::string title_of(Display* display, XWindowId window) {
  std::string title =
      text_property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
  if (title.empty()) title = text_property(display, window, "WM_NAME", XA_STRING);
  return title;
}

// Depth-first, checking `under` itself before its children, so the starting window can match;
// depth counts the levels still allowed below, and the walk stops at the first match.
std::optional<XWindowId> search(Display* display, XWindowId under, const std::string& title,
                                int depth) {
  if (title_of(display, under) == title) return under;
  if (depth == 0) return std::nullopt;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // A failed tree query ends this branch with no match.
  if (!XQueryTree(display, under, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<XWindowId> found;
  for (unsigned int i = 0; i < count && !found; ++i)
    found = search(display, children[i], title, depth - 1);
  if (children) XFree(children);
  return found;
}

// The ClientMessage names `window` but is sent to the root with the substructure masks, which is
// how requests reach the window manager.
void send_to_root(Display* display, XWindowId window, const char* message, long a0, long a1,
                  long a2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = a0;
  event.xclient.data.l[1] = a1;
  event.xclient.data.l[2] = a2;
  event.xclient.data.l[3] = 1;  // from a normal application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

}  // namespace

bool has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

std::optional<XWindowId> find_window(const std::string& title) {
  auto display = open_display();
  if (!display) return std::nullopt;
  // Client windows sit under the root, or under a frame of the window manager.
  return search(display.get(), DefaultRootWindow(display.get()), title, 3);
}

std::optional<XWindowFacts> window_facts(XWindowId window) {
  auto display = open_display();
  if (!display) return std::nullopt;
  Display* d = display.get();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes)) return std::nullopt;
  XWindowFacts facts;
  // IsViewable requires the window and all its ancestors to be mapped, so a client inside an
  // unmapped frame counts as unmapped.
  facts.mapped = attributes.map_state == IsViewable;
  facts.width = attributes.width;
  facts.height = attributes.height;
  Window child = 0;
  // Translates the window's origin into root coordinates, so x and y are the client area's place
  // on the screen even inside a frame.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &facts.x, &facts.y, &child);
  XSizeHints hints{};
  long supplied = 0;
  // Min and max are filled only when the hint flags carry them; otherwise those fields stay empty.
  if (XGetWMNormalHints(d, window, &hints, &supplied)) {
    if (hints.flags & PMinSize)
      facts.min_width = hints.min_width, facts.min_height = hints.min_height;
    if (hints.flags & PMaxSize)
      facts.max_width = hints.max_width, facts.max_height = hints.max_height;
  }
  Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  auto motif_hints = property<unsigned long>(d, window, "_MOTIF_WM_HINTS", motif);
  // The items are flags, functions and decorations, in that order; flag bit 0 makes the functions
  // word valid and bit 1 the decorations word, and fewer than three items leave both empty.
  if (motif_hints.size() >= 3) {
    if (motif_hints[0] & 1) facts.motif_functions = motif_hints[1];
    if (motif_hints[0] & 2) facts.motif_decorations = motif_hints[2];
  }
  facts.net_wm_state = atom_names(d, property<Atom>(d, window, "_NET_WM_STATE", XA_ATOM));
  facts.allowed_actions =
      atom_names(d, property<Atom>(d, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM));
  facts.title = title_of(d, window);
  return facts;
}

std::optional<XWindowId> active_window() {
  auto display = open_display();
  if (!display) return std::nullopt;
  auto active = property<unsigned long>(display.get(), DefaultRootWindow(display.get()),
                                        "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // A value of 0 means that no window is active.
  if (active.empty() || active[0] == 0) return std::nullopt;
  return active[0];
}

std::optional<std::uint32_t> server_time() {
  auto display = open_display();
  if (!display) return std::nullopt;
  // A property change on a window of our own comes back with the time.
  Window own =
      XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display.get(), own, PropertyChangeMask);
  const unsigned char nothing = 0;
  // Appending zero bytes leaves WM_NAME as it was but still makes the server send PropertyNotify;
  // XWindowEvent flushes the request and blocks until that event arrives.
  XChangeProperty(display.get(), own, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
  XEvent event{};
  XWindowEvent(display.get(), own, PropertyChangeMask, &event);
  return static_cast<std::uint32_t>(event.xproperty.time);
}

std::optional<std::uint32_t> pixel_at(XWindowId window, int x, int y) {
  auto display = open_display();
  if (!display) return std::nullopt;
  // A 1 x 1 image at (x, y), relative to the window's own origin.
  XImage* image = XGetImage(display.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  // Keeps the low 24 bits of the pixel, dropping any higher byte.
  auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return value;
}

void request_maximize(XWindowId window) {
  auto display = open_display();
  if (!display) return;
  Display* d = display.get();
  // Action 1 adds the states; vertical and horizontal maximizing go in one message.
  send_to_root(d, window, "_NET_WM_STATE", 1 /* add */,
               static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
               static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)));
}

void request_minimize(XWindowId window) {
  auto display = open_display();
  if (!display) return;
  // XIconifyWindow asks the window manager, by a message to the root, to iconify the window.
  XIconifyWindow(display.get(), window, DefaultScreen(display.get()));
  XFlush(display.get());
}

void move_resize(XWindowId window, int x, int y, int width, int height) {
  auto display = open_display();
  if (!display) return;
  // On a managed window this becomes a configure request that the window manager may change, as
  // with the clamped sizes in the tests.
  XMoveResizeWindow(display.get(), window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(display.get());
}

}  // namespace gtk_test
