#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (the fuzz workflow:
# configure, build, replay each seed corpus once) and runs each target for a
# bounded time, starting from its seed corpus (copied, so the checked-in
# seeds stay as they are). Usage: fuzz/run_all.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-40}

cmake --workflow --preset fuzz
targets=$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in $targets; do
  mkdir -p "$work/$target"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$work/$target/"; fi
  echo "== $target: ${seconds}s"
  status=0
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$target-" "$work/$target" >"$work/$target.log" 2>&1 || status=$?
  grep -E '^#[0-9]+.*DONE|^stat::number_of_executed_units|ERROR|SUMMARY' "$work/$target.log" || true
  if [ "$status" != 0 ]; then
    echo "fuzz target $target failed (status $status); the input that failed:" >&2
    for artifact in "$work/$target"-*; do
      [ -f "$artifact" ] && od -c "$artifact" | head -20 >&2
    done
    failed=1
  fi
done
exit "$failed"
