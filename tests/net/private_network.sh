#!/bin/sh
# Runs a command in private user, network and mount namespaces: loopback only,
# /etc/resolv.conf naming 127.0.0.1 (where the test may run a resolver that
# never answers) and an /etc/hosts where twoaddr.test is ::1 and 127.0.0.1.
# Exits 77 (skipped) where the sandbox allows no such namespaces.
set -eu
if ! unshare -rnm true 2>/dev/null || ! command -v ip >/dev/null; then
  echo "skipped: private network namespaces (unshare -rnm, ip) are not available here"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:5\n' >"$dir/resolv.conf"
printf '127.0.0.1 localhost\n::1 twoaddr.test\n127.0.0.1 twoaddr.test\n' >"$dir/hosts"
unshare -rnm sh -c '
  dir=$1
  shift
  ip link set lo up
  mount --bind "$dir/resolv.conf" /etc/resolv.conf
  mount --bind "$dir/hosts" /etc/hosts
  VQ_PRIVATE_NETWORK=1 exec "$@"' sh "$dir" "$@"
