#!/usr/bin/env bash
# Times the walk against the minimal C walker on the same generated tree, warm cache, all in
# one run so that only ratios count:
#   - the scan engine alone (name, size, modification date and time of every file, the walker's
#     line form) against `walk_limit` with one and with two threads;
#   - the program's start-up: the batch command below on an empty folder;
#   - listwright in batch mode writing name/size/date/time to CSV, unsorted, against
#     `walk_limit -j 2`, and sorted by full path against `walk_limit -j 2 | sort`.
# Commands alternate round by round so that drift hits all alike; medians and the best run of
# each are printed with the load average, as the machine may be shared.
#   bench/walk/run.sh [TREE_PARENT] [RUNS]
# LW_BENCH_TREE=large measures the 1M-file tree instead of the medium one (200k files).
# LW_BENCH_IDENTITY=1 also compares the CSV of both cores with the one of a single core
# (`taskset -c 0`) byte for byte, unsorted, sorted by full path and grouped by folder.
# With LW_BENCH_SEARCH_RUN=1 it also measures the search run's table on a 1M-file tree.
# Needs the shared benchmark tools (mktree.py, walk_limit.c) in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
parent=${1:-/tmp/lw-bench}
runs=${2:-7}
preset=${LW_BENCH_TREE:-medium}
tree=$parent/$preset
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $tools/mktree.py && -f $tools/walk_limit.c ]] || { echo "benchmark tools not found in $tools" >&2; exit 2; }
mkdir -p "$parent"
[[ -d $tree ]] || python3 "$tools/mktree.py" "$tree" --preset "$preset"
cc -O2 -pthread -o "$work/walk_limit" "$tools/walk_limit.c"
cmake -S "$top/bench/walk" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" -- -j2 >/dev/null
"$top/scripts/build" "$top/build"
lw=$top/build/listwright

# A settings folder of its own: the listing's columns and one CSV export template.
mkdir -p "$work/config/Veltrum/Listwright"
write_settings() {  # $1 = sort field identifier, $2 = group header, $3 = fields
  printf '%s\r\n' \
    '[Template0]' "Fields=${3:-fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,}" \
    "SortField=$1" "GroupHeader=${2:-0}" 'FooterFileCount=0' 'FooterFileSize=0' '' \
    '[ExportProfile]' 'MaxID=1' '' \
    '[ExportProfile1]' 'Name=CSV' 'ExpFormat=efCSV' 'OpenAfterExport=0' 'OverwritePrompt=0' '' \
    >"$work/config/Veltrum/Listwright/Settings.ini"
}
lw_csv() { XDG_CONFIG_HOME=$work/config "$lw" "Dir=$tree" SubDirs=-1 ExportTemplate=CSV "ExportFileName=$1"; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
best() { sort -n | head -n 1; }
t() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

walker1() { "$work/walk_limit" -f -t iso -o "$work/walk.txt" "$tree"; }
walker2() { "$work/walk_limit" -j 2 -f -t iso -o "$work/walk.txt" "$tree"; }
walker2_sorted() { "$work/walk_limit" -j 2 -f -t iso "$tree" | sort >"$work/walk.txt"; }
engine() { "$work/build/walk_bench" "$tree" /dev/null; }
engine1() { taskset -c 0 "$work/build/walk_bench" "$tree" /dev/null; }
lw_unsorted() { lw_csv "$work/out.csv"; }

# measure NAME... : runs the named functions round by round; keeps each one's times.
measure() {
  local f i
  for f in "$@"; do "$f" >/dev/null 2>&1; : >"$work/t.$f"; done  # warm up
  for ((i = 0; i < runs; i++)); do
    for f in "$@"; do t "$f" >>"$work/t.$f"; done
  done
}
show() {  # show NAME LABEL
  printf '  %-34s median %.3f s  best %.3f s\n' "$2" "$(median <"$work/t.$1")" "$(best <"$work/t.$1")"
}
ratio() {  # ratio A B LABEL TARGET
  printf '  %-34s %.2f on medians, %.2f on best runs (target at most %s)\n' "$3" \
    "$(echo "$(median <"$work/t.$1") / $(median <"$work/t.$2")" | bc -l)" \
    "$(echo "$(best <"$work/t.$1") / $(best <"$work/t.$2")" | bc -l)" "$4"
}

printf 'tree: %s (%s files), %d rounds, %s processors\n' "$tree" "$(find "$tree" -type f | wc -l)" "$runs" "$(nproc)"
printf 'load average before: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

echo "scan engine alone:"
measure walker1 walker2 engine engine1
show walker1 'walk_limit -f -t iso'
show walker2 'walk_limit -j 2 -f -t iso'
show engine 'scan engine walk'
show engine1 'scan engine walk, one core'
ratio engine walker2 'engine / walk_limit -j 2' 1.30
ratio engine1 walker1 'engine one core / walk_limit' 1.30

# Start-up: the same batch command on an empty folder (it ends with "nothing found"), against
# the C walker's start on the same folder; its share of the unsorted listing follows below.
echo "start-up, an empty folder:"
write_settings fstNone
mkdir -p "$work/empty"
# "Nothing found" ends the program with status 1.
lw_empty() { XDG_CONFIG_HOME=$work/config "$lw" "Dir=$work/empty" SubDirs=-1 ExportTemplate=CSV "ExportFileName=$work/empty.csv" || true; }
walker_empty() { "$work/walk_limit" -j 2 -f -t iso -o "$work/walk.txt" "$work/empty"; }
measure lw_empty walker_empty
show lw_empty 'listwright'
show walker_empty 'walk_limit -j 2'

echo "listwright, name/size/date/time to CSV:"
measure walker2 lw_unsorted
show lw_unsorted 'unsorted'
show walker2 'walk_limit -j 2'
ratio lw_unsorted walker2 'unsorted / walk_limit -j 2' 1.30
printf '  %-34s %.2f on medians\n' 'start-up share of the unsorted run' \
  "$(echo "$(median <"$work/t.lw_empty") / $(median <"$work/t.lw_unsorted")" | bc -l)"
write_settings fstDirAndFileNameReal
lw_sorted() { lw_csv "$work/out.csv"; }
measure walker2_sorted lw_sorted
show lw_sorted 'sorted by full path'
show walker2_sorted 'walk_limit -j 2 | sort'
ratio lw_sorted walker2_sorted 'sorted / walk_limit -j 2 | sort' 1.30
printf 'rows written: %s\n' "$(wc -l <"$work/out.csv")"
printf 'load average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

# The same listing from both cores and from one core, byte for byte.
if [[ ${LW_BENCH_IDENTITY:-0} == 1 ]]; then
  echo "both cores against one core (taskset -c 0):"
  while read -r label sortField group fields; do
    write_settings "$sortField" "$group" "$fields"
    lw_csv "$work/two.csv" 2>/dev/null
    taskset -c 0 bash -c "$(declare -f lw_csv); work='$work' lw='$lw' tree='$tree' lw_csv '$work/one.csv'" 2>/dev/null
    if cmp -s "$work/two.csv" "$work/one.csv"; then verdict=identical; else verdict=DIFFERENT; fi
    printf '  %-22s %s (%s rows)\n' "$label" "$verdict" "$(wc -l <"$work/two.csv")"
  done <<'EOF'
unsorted fstNone 0 fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,
by-full-path fstDirAndFileNameReal 0 fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,
grouped-by-size fstFileSizeBytes 1 fstDirAndFileNameReal,fstFileSizeBytes,fstFileAttrib,fstFileExt,fstCounter,
EOF
fi

# The search run's table for a 1M-file tree (name, size, date, time, sorted by name): time and
# peak resident memory (target below 300 MiB). Slow to set up, so only on request.
if [[ ${LW_BENCH_SEARCH_RUN:-0} == 1 ]]; then
  large=$parent/large
  [[ -d $large ]] || python3 "$tools/mktree.py" "$large" --preset large
  cmake -S "$top/bench/walk" -B "$work/full" -G Ninja -DLW_BENCH_SEARCH_RUN=ON >/dev/null
  cmake --build "$work/full" --target search_run_bench -- -j2 >/dev/null
  "$work/full/search_run_bench" "$large"
fi
