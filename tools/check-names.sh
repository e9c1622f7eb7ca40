#!/usr/bin/env bash
# Checks the naming rule of .clang-tidy on every file of ours that a build
# folder compiles (its compile_commands.json), in parallel; prints only the
# files that break it and fails if any does. Compiler warnings stay warnings
# here: clang warns where the build's GCC does not.
#   tools/check-names.sh [BUILD]    (default build-test)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-test}" && pwd)
python3 - "$root" "$build" <<'PY' |
import json, sys
root, build = sys.argv[1] + "/", sys.argv[2] + "/"
with open(build + "compile_commands.json") as f:
    files = sorted({entry["file"] for entry in json.load(f)})
for name in files:
    if name.startswith(root) and not name.startswith(build):
        sys.stdout.write(name + "\0")
PY
  xargs -0 -r -n 4 -P "$(nproc)" sh -c '
    out=$(clang-tidy-16 -p "$0" --quiet --extra-arg=-Wno-error "$@" 2>&1) && exit 0
    printf "%s\n" "$out" | grep -v " warnings\? generated\.$" >&2
    exit 1' "$build"
