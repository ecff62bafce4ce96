#!/usr/bin/env bash
# A request to end while the settings file is still being read: balanzo.ini
# is a sparse file of 8 GiB of NUL bytes, which takes many seconds to read
# through (half a minute and more). SIGTERM ends the program long before
# that, within the harness's wait, with status 143, the terminal settings as
# found, and the file unchanged.
#
# Usage: huge_load_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
truncate -s 8G "$dir/balanzo.ini" 2>/dev/null || { echo "no sparse file of 8 GiB here: skipped"; exit 77; }
h_start huge "$dir"
h_pid
# The load is under way: the program holds balanzo.ini open and has read
# into it.
loading() {
  local fd pos
  for fd in /proc/"$H_PID"/fd/*; do
    [[ "$(readlink "$fd" 2>/dev/null)" == */balanzo.ini ]] || continue
    pos="$(sed -n 's/^pos:[[:space:]]*//p' "/proc/$H_PID/fdinfo/${fd##*/}" 2>/dev/null)"
    [ "${pos:-0}" -gt 0 ] && return 0
  done
  return 1
}
if [ -d "/proc/$H_PID/fd" ]; then
  i=0
  until loading; do
    [ -e "$H_RUN/status" ] && h_die "the program ended before it was asked to (status $(cat "$H_RUN/status"))"
    [ $i -lt $((H_TIMEOUT * 20)) ] || h_die "the program never began to read balanzo.ini"
    sleep 0.05; i=$((i + 1))
  done
else
  sleep 0.5   # no /proc: a moment for the load to begin
fi
kill -s TERM "$H_PID" || h_die "could not send TERM to $H_PID"
h_expect_exit 143
[ "$(stat -c %s "$dir/balanzo.ini")" = 8589934592 ] && [ "$(du -k "$dir/balanzo.ini" | cut -f1)" -lt 64 ] ||
  h_fail "balanzo.ini changed"
h_expect_dir "$dir" balanzo.ini
h_done
