#!/usr/bin/env bash
# Runs one page test file in real WebKitGTK, through the GTK tier's display
# wrapper: on the display given, or on a private Xvfb one (that never resets,
# with a window manager) when there is none, on a session bus of its own.
# Settings and caches stay in a temporary folder so the user's own do not
# leak in.
set -euo pipefail
if [ -z "${VQ_PAGE_UNDER_X:-}" ]; then
  VQ_PAGE_UNDER_X=1 exec "$(dirname "$0")/../gtk/run-under-x.sh" "$0" "$@"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" 2>/dev/null || true' EXIT
export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_THEME=Adwaita MESA_SHADER_CACHE_DISABLE=true
export PYTHONDONTWRITEBYTECODE=1
# The Debian interpreter: it has the GObject bindings.
/usr/bin/python3 "$@"
