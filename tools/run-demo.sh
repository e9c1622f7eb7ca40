#!/usr/bin/env bash
# Builds the shell for the local development origin and runs it on your
# display against the bundled sample web application.
#   build-local/   the shell, with QUORVANTA_WEB_URL=http://localhost:5173
# The sample application (tests/fixtures/sample_server.py) serves on port 5173
# while the shell runs and stops with it; its request log goes to
# build-local/sample-server-requests.jsonl.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-local"
port=5173
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "run-demo: run it from a desktop session, or under a virtual one: xvfb-run -a $0" >&2
  exit 2
fi

# QUORVANTA_SKIP_INSTALL=1 skips the package step on a machine set up before.
if [ "${QUORVANTA_SKIP_INSTALL:-0}" != 1 ]; then
  bash "$root/tools/install-deps.sh"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANTA_WEB_URL="http://localhost:$port" -DQUORVANTA_BUILD_TREE_EXTENSION=ON \
  -DQUORVANTA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvanta-einvoice-desktop
binary="$build/src/quorvanta-einvoice-desktop"
if [ ! -x "$binary" ]; then
  binary=$(find "$build" -type f -name quorvanta-einvoice-desktop -perm -u+x | head -n 1)
fi
if [ -z "$binary" ]; then
  echo "run-demo: the build produced no quorvanta-einvoice-desktop binary" >&2
  exit 1
fi

ready="$build/sample-server.ready"
rm -f "$ready"
"$python" "$root/tests/fixtures/sample_server.py" --port "$port" \
  --log "$build/sample-server-requests.jsonl" --ready-file "$ready" &
server=$!
stop_server() {
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  [ -e "$ready" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run-demo: the sample application could not start on port $port (is it in use?)" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -e "$ready" ]; then
  echo "run-demo: the sample application did not come up on port $port" >&2
  exit 1
fi

echo "run-demo: sample application on http://localhost:$port; starting the shell (quit it, or Ctrl+C here, to stop)" >&2
status=0
"$binary" "$@" || status=$?
exit "$status"
