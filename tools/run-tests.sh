#!/usr/bin/env bash
# Checks the C++ formatting, builds the shell twice, checks the names (clang-tidy)
# and runs every test:
# unit, real network, platform, page and end-to-end (the last three under
# their own Xvfb).
#   build-test/     QUORVANTA_WEB_URL at the local development origin, where the
#                   sample web application of the tests is served
#   build-release/  the default QUORVANTA_WEB_URL, to show it builds and its
#                   unit tests hold too
# Then the sanitizer tier (tools/run-sanitized-tests.sh): build-asan/ and
# build-tsan/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# QUORVANTA_SKIP_INSTALL=1 skips the package step on a machine set up before.
if [ "${QUORVANTA_SKIP_INSTALL:-0}" != 1 ]; then
  bash "$root/tools/install-deps.sh"
fi

echo "== clang-format"
(cd "$root" && git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' |
  xargs -0 clang-format --dry-run -Werror)

configure_and_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

configure_and_build "$root/build-release"
configure_and_build "$root/build-test" -DQUORVANTA_WEB_URL=http://localhost:5173

echo "== clang-tidy: names"
bash "$root/tools/check-names.sh" "$root/build-test"

(cd "$root/build-release" && ctest --output-on-failure -j"$jobs" -L unit)
cd "$root/build-test"
ctest --output-on-failure -j"$jobs" --timeout 600

# The benchmark once, in its quick mode: it must keep working; its figures
# are not checked.
sh "$root/tests/e2e/own_network.sh" python3 "$root/bench/run.py" --quick --no-build --build "$root/build-test"

bash "$root/tools/run-sanitized-tests.sh"
