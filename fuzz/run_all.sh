#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (the fuzz preset's
# configure and build) and runs each target for a bounded time, starting
# from its seed corpus (copied, so the checked-in seeds stay as they are):
# every run first goes through its whole corpus, so the preset's replay
# test (`cmake --workflow --preset fuzz`) would only repeat that. The
# targets run side by side, as many at a time as there are cores
# (BALANZO_JOBS, default nproc).
#   fuzz/run_all.sh [SECONDS]          each target SECONDS (default 40)
#   fuzz/run_all.sh --budget SECONDS   all of the fuzzing within SECONDS of
#                                      wall time, split evenly over the rounds
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${BALANZO_JOBS:-$(nproc)}"
targets=($(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
at_once=$(( jobs < ${#targets[@]} ? jobs : ${#targets[@]} ))
[ "$at_once" -ge 1 ] || at_once=1
rounds=$(( (${#targets[@]} + at_once - 1) / at_once ))
if [ "${1:-}" = --budget ]; then
  seconds=$(( ${2:?usage: fuzz/run_all.sh --budget SECONDS} / rounds ))
  [ "$seconds" -ge 1 ] || seconds=1
  echo "fuzzing budget ${2} s: ${#targets[@]} targets, $at_once at a time, ${seconds} s each"
else
  seconds=${1:-40}
fi

.ci/workflow.sh fuzz --no-test

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# fuzz_one TARGET: runs it; its log and status in $work.
fuzz_one() {
  local target=$1 status=0
  mkdir -p "$work/$target"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$work/$target/"; fi
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$target-" "$work/$target" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}
for ((first = 0; first < ${#targets[@]}; first += at_once)); do
  for target in "${targets[@]:first:at_once}"; do
    echo "== $target: ${seconds}s"
    fuzz_one "$target" &
  done
  wait
done

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$work/$target.status")
  echo "== $target"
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
