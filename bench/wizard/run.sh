#!/usr/bin/env bash
# Times one search from the wizard (progress window open, texts posted to the window thread)
# against the same search as batch mode runs it, on the generated 1M-file tree, warm cache,
# medians and their ratio (target: at most 1.10). Runs without a display (offscreen Qt).
#   bench/wizard/run.sh [TREE_PARENT] [RUNS]
# LW_BENCH_TREE=medium measures the 200k-file tree instead.
# Needs the shared benchmark tools (mktree.py) in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
parent=${1:-/tmp/lw-bench}
runs=${2:-5}
preset=${LW_BENCH_TREE:-large}
tree=$parent/$preset
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $tools/mktree.py ]] || { echo "benchmark tools not found in $tools" >&2; exit 2; }
mkdir -p "$parent"
[[ -d $tree ]] || python3 "$tools/mktree.py" "$tree" --preset "$preset"
cmake -S "$top/bench/wizard" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" --target wizard_search_bench -- -j2 >/dev/null
QT_QPA_PLATFORM=offscreen "$work/build/wizard_search_bench" "$tree" "$runs"
