#!/bin/sh
# Runs an end-to-end test in a network namespace of its own, loopback only, so
# that the sample application's fixed port is this test's alone: tests run side
# by side and nothing else on the machine can hold or answer that port. Where
# the sandbox allows no namespaces, the tests take turns on the machine's port.
set -eu
if [ "$(id -u)" -eq 0 ]; then userns=; else userns=-r; fi
if command -v ip >/dev/null && unshare $userns -n true 2>/dev/null; then
  exec unshare $userns -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "no private network namespace here: waiting for the shared port" >&2
exec flock "${TMPDIR:-/tmp}/quorvanta-e2e-port.lock" "$@"
