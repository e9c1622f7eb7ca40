#!/usr/bin/env bash
# Builds the URL fuzz target with clang (libFuzzer, ASan, UBSan) and runs it
# for a bounded time, seeded with the inputs of the WPT URL table.
#   tests/fuzz/run_url_fuzz.sh [seconds]      (default 60)
# BUILD_DIR picks the build directory (default build-url-fuzz in the repo).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="${BUILD_DIR:-$repo/build-url-fuzz}"

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" --target url_fuzz >/dev/null

seeds="$build/seeds"
corpus="$build/corpus"
mkdir -p "$seeds" "$corpus"
python3 - "$repo/tests/url/data/urltestdata.json" "$seeds" <<'PY'
import json, sys
cases = [c for c in json.load(open(sys.argv[1], encoding="utf-8")) if isinstance(c, dict)]
for i, c in enumerate(cases):
    with open(f"{sys.argv[2]}/wpt-{i:04d}", "wb") as f:
        f.write(c["input"].encode("utf-8", "replace"))
PY

cd "$build"
./url_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=512 \
  -print_final_stats=1 -dict="$here/url.dict" "$corpus" "$seeds"
