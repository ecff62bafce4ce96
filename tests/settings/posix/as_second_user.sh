#!/bin/sh
# Runs a test program once as a second user, the user nobody, as a user
# without root would run it: in a mount namespace of its own, where
# /etc/subuid and /etc/subgid give nobody a range of subordinate ids, so
# that the tests between users run in a user namespace of nobody's own
# (tests/support/child_process.h: asRoot). No test may skip there. Needs
# root to start (exit 77 otherwise: the ordinary run is then the user's
# own), unshare, setpriv and newuidmap (package uidmap).
#
# Usage: as_second_user.sh PROGRAM [ARGUMENTS...]
set -eu
if [ "$(id -u)" != 0 ]; then
  echo "as_second_user.sh: needs root to become the user nobody" >&2
  exit 77
fi
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program where nobody may run it, whatever the build folder's access.
cp "$program" "$work/program"
printf 'nobody:200000:65536\n' >"$work/subids"
chmod 755 "$work" "$work/program"
chmod 644 "$work/subids"
unshare --mount --propagation private sh -c '
  mount --bind "$1/subids" /etc/subuid && mount --bind "$1/subids" /etc/subgid || exit 1
  shift
  cd "$0" && exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
' "$work" "$work" "$work/program" "$@" >"$work/output" 2>&1 || status=$?
cat "$work/output"
[ "${status:-0}" = 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' "$work/output"; then
  echo "as_second_user.sh: a test skipped as the user nobody" >&2
  exit 1
fi
