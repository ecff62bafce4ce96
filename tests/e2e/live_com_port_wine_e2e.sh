#!/usr/bin/env bash
# Live readings in balanzo.exe under wine: a COM port of the wine prefix
# (dosdevices/com5) mapped to a pad's pty, read through the Windows
# communications API. The table shows the settled corners, a turn of the
# bolt moves the cross, L holds, S saves the table shown; a COM port that
# does not exist is told with status 255.
#
# Usage: live_com_port_wine_e2e.sh /abs/path/to/build-windows/balanzo.exe
# BALANZO_WINE64 names wine64 (default /usr/lib/wine/wine64). The prefix is
# this run's own (its COM port is this run's pad).
source "$(dirname "$0")/program_harness.sh"
source "$(dirname "$0")/live_pad.sh"

WINE64="${BALANZO_WINE64:-/usr/lib/wine/wine64}"
if [ ! -x "$WINE64" ]; then
  echo "wine64 not found at $WINE64: skipped"
  exit 77
fi
WINE_PREFIX="$H_ROOT/wine-prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

pad_start "LF=300 RF=280 LR=310 RR=270 U=lb"
wine_cleanup() {
  pad_stop
  WINEPREFIX="$WINE_PREFIX" "$(dirname "$WINE64")/wineserver" -k >/dev/null 2>&1
  h_cleanup
}
trap wine_cleanup EXIT
WINEPREFIX="$WINE_PREFIX" "$WINE64" wineboot -i >/dev/null 2>&1 || h_die "wine could not make its prefix"
pad_wait
pad="$PAD_PATH"
mkdir -p "$WINE_PREFIX/dosdevices"
rm -f "$WINE_PREFIX/dosdevices/com5"
ln -s "$pad" "$WINE_PREFIX/dosdevices/com5"

stable_row="=LF STABLE          =RF STABLE          =LR STABLE          =RR STABLE"
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- '-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n' >"$dir/balanzo.ini"
# The harness puts the program last: the shell puts its options after it.
h_start live "$dir" sh -c 'exec "$@" --live COM5' sh env "WINEPREFIX=$WINE_PREFIX" "$WINE64"
h_wait_row 24 "$stable_row"
h_expect_row 10 "  LIVE  FOLLOWING  COM5"
h_expect_row 5 "  25.9% - 300 lbs              50.0% - 580 lbs               280 lbs - 24.1%"
h_expect_row 7 "  52.6% - 610 lbs      CROSS WEIGHT = 50.9% - 590 lbs        550 lbs - 47.4%"

pad_line "LF=295 RF=285 LR=315 RR=265 U=lb"
h_wait_row 7 "  52.6% - 610 lbs      CROSS WEIGHT = 51.7% - 600 lbs        550 lbs - 47.4%"
h_wait_row 24 "$stable_row"
h_keys l
h_wait_row 10 "  LIVE  HELD       COM5"
pad_line "LF=330 RF=250 LR=300 RR=280 U=lb"
h_wait_text "~LF MOVING"
h_wait_row 24 "$stable_row"
h_expect_row 7 "  52.6% - 610 lbs      CROSS WEIGHT = 51.7% - 600 lbs        550 lbs - 47.4%"
h_keys s
h_wait_file "$dir/balanzo.ini"
h_keys Escape
h_expect_exit 0
h_file_is "$dir/balanzo.ini" '-1,285,265,315,295,1160,50,50,47.4,52.6\r\n0,24.6,22.8,27.2,25.4,0,51.7\r\n'

# A COM port that is not there: told before the console is taken.
env "WINEPREFIX=$WINE_PREFIX" "$WINE64" "$H_PROGRAM" --live COM9 </dev/null >"$H_ROOT/out" 2>"$H_ROOT/err"
status=$?
if [ "$status" = 255 ] && grep -qF "COM9" "$H_ROOT/err"; then
  h_pass "a COM port that cannot be opened: $(head -1 "$H_ROOT/err" | tr -d '\r')"
else
  h_fail "a COM port that cannot be opened gave status $status, stderr '$(cat "$H_ROOT/err")'"
fi
h_done
