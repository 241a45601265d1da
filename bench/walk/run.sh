#!/usr/bin/env bash
# Times the scan engine's walk (name, size, modification date and time of every file) against
# the minimal C walker on the same generated tree, warm cache, and prints the ratio.
#   bench/walk/run.sh [TREE_PARENT] [RUNS]
# With LW_BENCH_SEARCH_RUN=1 it also measures the search run's table on a 1M-file tree.
# Needs the shared benchmark tools (mktree.py, walk_limit.c) in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
parent=${1:-/tmp/lw-bench}
runs=${2:-5}
tree=$parent/medium
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $tools/mktree.py && -f $tools/walk_limit.c ]] || { echo "benchmark tools not found in $tools" >&2; exit 2; }
mkdir -p "$parent"
[[ -d $tree ]] || python3 "$tools/mktree.py" "$tree" --preset medium
cc -O2 -pthread -o "$work/walk_limit" "$tools/walk_limit.c"
cmake -S "$top/bench/walk" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" -- -j2 >/dev/null

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
t() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

# Warm the cache, then alternate the two so drift hits both alike.
"$work/walk_limit" -f -t iso "$tree" >/dev/null
"$work/build/walk_bench" "$tree" /dev/null 2>/dev/null
: >"$work/limit"; : >"$work/engine"
for ((i = 0; i < runs; i++)); do
  t "$work/walk_limit" -f -t iso -o /dev/null "$tree" >>"$work/limit"
  t "$work/build/walk_bench" "$tree" /dev/null >>"$work/engine"
done
limit=$(median <"$work/limit")
engine=$(median <"$work/engine")
files=$("$work/walk_limit" -f -t iso "$tree" | wc -l)
ours=$("$work/build/walk_bench" "$tree" "$work/out" 2>&1 >/dev/null; wc -l <"$work/out")
printf 'tree: %s (%s files; engine listed %s)\n' "$tree" "$files" "$(wc -l <"$work/out")"
printf 'walk_limit -f -t iso: %.3f s (median of %d)\n' "$limit" "$runs"
printf 'scan engine walk:     %.3f s (median of %d)\n' "$engine" "$runs"
printf 'ratio: %.2f (target at most 1.30)\n' "$(echo "$engine / $limit" | bc -l)"
: "$ours"

# The search run's table for a 1M-file tree (name, size, date, time, sorted by name): time and
# peak resident memory (target below 300 MiB). Slow to set up, so only on request.
if [[ ${LW_BENCH_SEARCH_RUN:-0} == 1 ]]; then
  large=$parent/large
  [[ -d $large ]] || python3 "$tools/mktree.py" "$large" --preset large
  cmake -S "$top/bench/walk" -B "$work/full" -G Ninja -DLW_BENCH_SEARCH_RUN=ON >/dev/null
  cmake --build "$work/full" --target search_run_bench -- -j2 >/dev/null
  "$work/full/search_run_bench" "$large"
fi
