#!/usr/bin/env bash
# Builds a URL fuzz target with clang (libFuzzer, ASan, UBSan) and runs it
# for a bounded time, seeded from its WPT table: url_fuzz (the parser) with
# the URL table, url_pattern_fuzz (URL patterns) with the URL Pattern table.
#   tests/fuzz/run_url_fuzz.sh [seconds] [target]      (default 60 url_fuzz)
# BUILD_DIR picks the build directory (default build-url-fuzz in the repo).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
target="${2:-url_fuzz}"
build="${BUILD_DIR:-$repo/build-url-fuzz}"

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$target" >/dev/null

suffix=""
[ "$target" = url_fuzz ] || suffix="-$target"
seeds="$build/seeds$suffix"
corpus="$build/corpus$suffix"
mkdir -p "$seeds" "$corpus"
case "$target" in
  url_fuzz)
    python3 - "$repo/tests/url/data/urltestdata.json" "$seeds" <<'PY'
import json, sys
cases = [c for c in json.load(open(sys.argv[1], encoding="utf-8")) if isinstance(c, dict)]
for i, c in enumerate(cases):
    with open(f"{sys.argv[2]}/wpt-{i:04d}", "wb") as f:
        f.write(c["input"].encode("utf-8", "replace"))
PY
    ;;
  url_pattern_fuzz)
    # The layout url_pattern_fuzz.cpp reads: a form byte, then pattern,
    # input and base on lines of their own.
    python3 - "$repo/tests/url/data/urlpatterntestdata.json" "$seeds" <<'PY'
import json, sys
names = ["protocol", "username", "password", "hostname", "port", "pathname", "search", "hash",
         "baseURL"]
for i, c in enumerate(json.load(open(sys.argv[1], encoding="utf-8"))):
    pattern = c["pattern"][0] if c["pattern"] else {}
    inputs = [x for x in c.get("inputs", []) if isinstance(x, str)]
    if isinstance(pattern, str):
        fields = [b"\x00" + pattern.encode("utf-8", "replace")]
    else:
        fields = [b"\x01" + b"\x01".join(pattern.get(n, "").encode("utf-8", "replace")
                                        for n in names)]
    fields += [x.encode("utf-8", "replace") for x in inputs[:2]]
    with open(f"{sys.argv[2]}/wpt-{i:04d}", "wb") as f:
        f.write(b"\n".join(fields))
PY
    ;;
  *)
    echo "unknown fuzz target: $target" >&2
    exit 2
    ;;
esac

cd "$build"
"./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=512 \
  -print_final_stats=1 -dict="$here/url.dict" "$corpus" "$seeds"
