#!/usr/bin/env bash
# Times listwright in batch mode, listing name, size, modification date and time of every file
# of the generated medium tree (200k files) to CSV, against the minimal C walker writing the same
# four fields (one thread), unsorted and sorted by name (the walker piped through sort), and
# reports the peak memory of the sorted run. Warm cache, medians, ratios.
#   bench/batch/run.sh [TREE_PARENT] [RUNS]
# LW_BENCH_TREE=large measures the 1M-file tree instead (memory target: below 300 MiB).
# Needs the shared benchmark tools (mktree.py, walk_limit.c) in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
parent=${1:-/tmp/lw-bench}
runs=${2:-5}
preset=${LW_BENCH_TREE:-medium}
tree=$parent/$preset
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $tools/mktree.py && -f $tools/walk_limit.c ]] || { echo "benchmark tools not found in $tools" >&2; exit 2; }
mkdir -p "$parent"
[[ -d $tree ]] || python3 "$tools/mktree.py" "$tree" --preset "$preset"
cc -O2 -pthread -o "$work/walk_limit" "$tools/walk_limit.c"
"$top/scripts/build" "$top/build"
lw=$top/build/listwright

# A settings folder of its own: the listing's columns and one CSV export template. Plain ASCII
# INI text is read as such (no byte-order mark needed).
mkdir -p "$work/config/Veltrum/Listwright"
write_settings() {  # $1 = sort field identifier
  printf '%s\r\n' \
    '[Template0]' 'Fields=fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,' \
    "SortField=$1" 'GroupHeader=0' 'FooterFileCount=0' 'FooterFileSize=0' '' \
    '[ExportProfile]' 'MaxID=1' '' \
    '[ExportProfile1]' 'Name=CSV' 'ExpFormat=efCSV' 'OpenAfterExport=0' 'OverwritePrompt=0' '' \
    >"$work/config/Veltrum/Listwright/Settings.ini"
}
run_lw() { XDG_CONFIG_HOME=$work/config "$lw" "Dir=$tree" SubDirs=-1 ExportTemplate=CSV "ExportFileName=$work/out.csv"; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
t() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
walker() { "$work/walk_limit" -f -t iso -o "$work/walk.txt" "$tree"; }
walker_sorted() { "$work/walk_limit" -f -t iso "$tree" | sort >"$work/walk.txt"; }

measure() {  # $1 = label, $2 = sort field, $3 = walker function
  write_settings "$2"
  run_lw; $3  # warm up
  : >"$work/a"; : >"$work/b"
  for ((i = 0; i < runs; i++)); do
    t run_lw >>"$work/a"
    t "$3" >>"$work/b"
  done
  local ours theirs
  ours=$(median <"$work/a"); theirs=$(median <"$work/b")
  printf '%-9s listwright %.3f s, walker %.3f s, ratio %.2f\n' "$1" "$ours" "$theirs" \
    "$(echo "$ours / $theirs" | bc -l)"
}

printf 'tree: %s (%s files)\n' "$tree" "$(find "$tree" -type f | wc -l)"
measure unsorted fstNone walker
measure sorted fstFileNameExtReal walker_sorted
write_settings fstFileNameExtReal
peak=$( { /usr/bin/time -f '%M' bash -c "$(declare -f run_lw); tree='$tree' work='$work' lw='$lw' run_lw" ; } 2>&1 >/dev/null | tail -n 1)
printf 'peak resident memory, sorted run: %.1f MiB\n' "$(echo "$peak / 1024" | bc -l)"
printf 'rows written: %s\n' "$(wc -l <"$work/out.csv")"
