#!/usr/bin/env bash
# What `cmake --workflow --preset PRESET` does (configure, build, test), with
# the build and the tests as parallel as the machine allows: BALANZO_JOBS
# (.ci/run sets it from nproc; default nproc here too) in place of the
# presets' fixed job counts, which suit a laptop. Arguments after the preset
# go to ctest; --no-test stops after the build.
#   .ci/workflow.sh PRESET [--no-test | CTEST-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"
shift
jobs="${BALANZO_JOBS:-$(nproc)}"
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$jobs"
[ "${1:-}" = --no-test ] && exit 0
ctest --preset "$preset" --parallel "$jobs" "$@"
