#!/usr/bin/env bash
# Checks the formatting and lints the JavaScript and Python, builds the shell,
# checks the C++ names (clang-tidy) and runs every test: unit, real network,
# platform, page and end-to-end (the last three under their own Xvfb).
#   build-release/  a plain Release build with the default settings, as a user
#                   or a packager makes it: the program and the unit tier
#   build-test/     QUORVANTA_WEB_URL at the local development origin, where the
#                   sample web application of the tests is served: every tier,
#                   warnings as errors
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

echo "== eslint"
(cd "$root" && npm ci --no-audit --no-fund --loglevel=error && node_modules/.bin/eslint)

echo "== pyflakes"
(cd "$root" && git ls-files -z 'tests/*.py' 'bench/*.py' | xargs -0 pyflakes3)

# Line tables (-g1) are enough for the stacks of a failing test, and compile
# about a fifth faster than full debug information.
line_tables=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# The default build finds the web extension only where it is installed: this
# one builds and unit-tests just that. Its warnings stay warnings, as in any
# default build: at -O3 GCC 12 warns falsely (-Wmaybe-uninitialized on the
# tables of some tests), and build-test holds every warning to an error.
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" -j"$jobs" --target quorvanta-einvoice-desktop unit_tests
(cd "$root/build-release" && ctest --output-on-failure -j"$jobs" -L unit)

cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
  -DQUORVANTA_WERROR=ON -DQUORVANTA_WEB_URL=http://localhost:5173 \
  -DQUORVANTA_BUILD_TREE_EXTENSION=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"

# The name check re-parses every file with clang: it runs beside the tests,
# at the lowest priority, on the time their waits leave over.
echo "== clang-tidy: names, beside the tests"
nice -n 19 bash "$root/tools/check-names.sh" "$root/build-test" >"$root/build-test/names.log" 2>&1 &
names=$!
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs" --timeout 600)
if ! wait "$names"; then
  cat "$root/build-test/names.log"
  echo "clang-tidy: the names above break the naming rule" >&2
  exit 1
fi

# The benchmark once, in its quick mode: it must keep working; its figures
# are not checked.
sh "$root/tests/e2e/own_network.sh" python3 "$root/bench/run.py" --quick --no-build --build "$root/build-test"

bash "$root/tools/run-sanitized-tests.sh"
