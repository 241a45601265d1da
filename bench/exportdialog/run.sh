#!/usr/bin/env bash
# The export window's preview with a listing of 1,000,000 records against the same window
# with 1,000 records: the time from a caption edit to the new preview (target: within 2.5 s,
# the one-second delay included; ratio 1M/1k near 1.0), and the event loop's worst delay while
# a caption is typed during preview rebuilds. Runs without a display (offscreen Qt).
#   bench/exportdialog/run.sh [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$top/bench/exportdialog" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" --target exportdialog_bench -- -j2 >/dev/null
QT_QPA_PLATFORM=offscreen "$work/build/exportdialog_bench" "$runs"
