#!/bin/sh
# Runs a Windows program under wine in a prefix of its own, made on first
# use (about 7 s; a lock keeps parallel tests from making it twice). The
# environment variable BALANZO_WINEPREFIX, when set, names the prefix instead
# (CI gives each run a fresh one).
#   wine_emulator.sh WINE64 PREFIX PROGRAM [ARGUMENT...]
set -eu
wine64="$1" prefix="${BALANZO_WINEPREFIX:-$2}"
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$prefix/.made" ]; then
      "$wine64" wineboot -i >/dev/null 2>&1
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine64" "$@"
