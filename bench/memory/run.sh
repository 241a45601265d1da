#!/usr/bin/env bash
# Peak resident memory of batch runs over the generated large tree (1M files), warm cache:
#   default  the listing a new user gets (name, size, date, time; sorted by the full path) to CSV
#   path     the full-path column shown and sorted by it, to CSV
#   xlsx     the default listing to XLSX, against the CSV run of the same listing
# Targets: default below 200 MiB, path below 250 MiB, XLSX at most 1.5 times the CSV run.
#   bench/memory/run.sh [TREE_PARENT]
# LW_BENCH_TREE=medium measures the 200k-file tree instead (quicker, same ratios).
# Needs the shared benchmark tools (mktree.py) in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
parent=${1:-/tmp/lw-bench}
preset=${LW_BENCH_TREE:-large}
tree=$parent/$preset
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $tools/mktree.py ]] || { echo "benchmark tools not found in $tools" >&2; exit 2; }
mkdir -p "$parent"
[[ -d $tree ]] || python3 "$tools/mktree.py" "$tree" --preset "$preset"
# LW_BENCH_PROGRAM names another build of the program (to compare two versions).
lw=${LW_BENCH_PROGRAM:-$top/build/listwright}
[[ -n ${LW_BENCH_PROGRAM:-} ]] || "$top/scripts/build" "$top/build"

# Peak resident memory in MiB of one run of the program with the given arguments.
peak() {
  /usr/bin/time -f '%M' -o "$work/peak" "$lw" "$@" >/dev/null 2>&1 || true
  echo "$(tail -n 1 "$work/peak") / 1024" | bc -l
}
export XDG_CONFIG_HOME=$work/config
run() { peak -q -d "$tree" --overwrite "$@"; }

printf 'tree: %s\n' "$tree"
"$lw" -q -d "$tree" -o "$work/warm.csv" --overwrite >/dev/null 2>&1 || true
default=$(run -o "$work/default.csv")
path=$(run -c Pfad,Größe,Datum,Uhrzeit --sort Pfad -o "$work/path.csv")
xlsx=$(run -o "$work/default.xlsx")
printf 'default listing to CSV:          %7.1f MiB (target below 200)\n' "$default"
printf 'full path shown and sorted:      %7.1f MiB (target below 250)\n' "$path"
printf 'default listing to XLSX:         %7.1f MiB, ratio to CSV %.2f (target at most 1.50)\n' \
  "$xlsx" "$(echo "$xlsx / $default" | bc -l)"
printf 'rows written: %s\n' "$(wc -l <"$work/default.csv")"
