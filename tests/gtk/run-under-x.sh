#!/bin/sh
# Runs a test binary on an X display with a window manager and on a D-Bus
# session bus of its own. Without a display it starts a virtual one.
set -u
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac

if [ -z "${DISPLAY:-}" ]; then
  # -noreset: by default the server resets when its last client leaves, and a
  # client connecting meanwhile is cut off; the window manager below would be
  # when a probe of ours was the only client a moment before.
  GTK_TEST_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "$0" "$@"
fi
if [ -z "${GTK_TEST_SESSION_BUS:-}" ]; then
  GTK_TEST_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset GTK_THEME GDK_SCALE GDK_DPI_SCALE

wm=
if [ "${GTK_TEST_OWN_DISPLAY:-}" = 1 ]; then
  # Focus, maximize and frames need an EWMH window manager; only on a
  # display of our own, never on the developer's desktop.
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  tries=0
  while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && [ $tries -lt 200 ]; do
    if ! kill -0 "$wm" 2>/dev/null; then
      echo "run-under-x: openbox ended before it managed the display" >&2
      exit 1
    fi
    sleep 0.05
    tries=$((tries + 1))
  done
fi

"$@"
status=$?
[ -n "$wm" ] && kill "$wm" 2>/dev/null
exit $status
