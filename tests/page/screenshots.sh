#!/usr/bin/env bash
# Writes screenshots of the built-in pages (dark and light, splash also in its
# error state) and an enlarged window icon to the folder given.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 OUT_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
exec "$here/run.sh" "$here/screenshots.py" "$out"
