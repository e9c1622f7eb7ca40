#!/usr/bin/env bash
# The sanitizer tier, run by tools/run-tests.sh after the other tiers:
#   build-asan/  AddressSanitizer with its leak checker and
#                UndefinedBehaviorSanitizer: the unit, URL, network and GTK tiers
#   build-tsan/  ThreadSanitizer: the unit tier (the runtime, the resolver
#                pool, the log, on real threads where they have them)
# Any finding ends its process with a failure, and so fails its test.
# Suppressions (tools/sanitizers/) are for other libraries' findings only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
supp=$root/tools/sanitizers

# Line tables (-g1) are enough for the sanitizers' stacks (the suppressions
# name libraries), and compile about a fifth faster than full debug
# information.
build() {
  local dir=$1 sanitizers=$2
  shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DQUORVANTA_WEB_URL=http://localhost:5173 -DQUORVANTA_BUILD_TREE_EXTENSION=ON \
    -DQUORVANTA_SANITIZE="$sanitizers" >/dev/null
  cmake --build "$dir" -j"$jobs" --target "$@"
}

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Full stacks for each allocation: the fast unwinder stops at the first
# library built without frame pointers, and a stack cut short there would let
# a suppression for that library hide a leak of ours.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: unit, url, net, gtk"
build "$root/build-asan" address,undefined unit_tests url_tests net_tests gtk_backend_tests
(cd "$root/build-asan" && ctest --output-on-failure -j"$jobs" --timeout 900 -L 'unit|url|net|gtk')

echo "== ThreadSanitizer: unit"
build "$root/build-tsan" thread unit_tests
(cd "$root/build-tsan" && ctest --output-on-failure -j"$jobs" --timeout 900 -L unit)
