#!/bin/sh
# The simulator's pty read by the program: `balanzo read` settles on the
# simulator's corners, then a bolt turn (steered on its standard input)
# moves the cross.
#   simulator_read_check.sh SIMULATOR BALANZO
set -eu
simulator=$1 balanzo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/balanzo-simulator.XXXXXX")
# The simulator may have ended on "quit" already: a kill that finds nothing is no failure.
trap 'exec 7>&- 2>/dev/null; kill "$pid" 2>/dev/null || :; rm -rf "$work"' EXIT
mkfifo "$work/steer"
"$simulator" --format json --scenario settle --rate 40 --seconds 120 <"$work/steer" >"$work/paths" &
pid=$!
exec 7>"$work/steer"
# The path comes on the simulator's first line (a limit only a hang reaches).
tries=0
until [ -s "$work/paths" ]; do
  tries=$((tries + 1)); [ $tries -lt 600 ] || { echo "no pty path"; exit 1; }
  sleep 0.05
done
pty=$(head -n 1 "$work/paths")
before=$("$balanzo" read "$pty" --timeout 60)
echo "$before"
echo "$before" | grep -q '^{"units":"lbs","LF":694.[0-9]*,"RF":60[56].[0-9]*,.*"cross":49.9,' || exit 1
echo turn >&7
after=$("$balanzo" read "$pty" --timeout 60)
echo "$after"
# The first read after the turn may still see the car at rest.
case $after in *'"cross":49.5,'*) ;; *) after=$("$balanzo" read "$pty" --timeout 60); echo "$after" ;; esac
echo "$after" | grep -q '"cross":49.5,' || exit 1
echo quit >&7
