#!/usr/bin/env bash
# Writes screenshots of the built-in pages (dark and light, splash also in its
# error state) and an enlarged window icon to the folder given, under the
# policies of the build given (default build-test).
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 OUT_DIR [BUILD_DIR]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
build=${2:-$here/../../build-test}
export VQ_PAGE_POLICY=${VQ_PAGE_POLICY:-$build/tests/page/page-policy}
if [ ! -x "$VQ_PAGE_POLICY" ]; then
  echo "no page-policy tool at $VQ_PAGE_POLICY: build the shell first" >&2
  exit 2
fi
exec "$here/run.sh" "$here/screenshots.py" "$out"
