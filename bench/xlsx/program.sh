#!/usr/bin/env bash
# The whole program against its peers: listwright listing the medium tree (200k files, the
# default listing: name, size, date, time) to XLSX, against the C walker listing the same
# tree plus libxlsxwriter in constant-memory mode writing as many rows of the same four
# columns (text, number, text, text). Warm cache, medians; target at most 1.2. The machine is
# shared: the load average is printed with the result, and the CPU seconds (user + system,
# which a busy machine distorts less) are compared beside the wall-clock time.
#   bench/xlsx/program.sh [TREE_PARENT] [RUNS]
# LW_BENCH_TREE=large measures the 1M-file tree instead. LW_BENCH_PROGRAM names another build
# of the program. Needs the shared benchmark tools (mktree.py, walk_limit.c) in ../shared/bench
# or $LW_BENCH_TOOLS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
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
if ! pkg-config --exists xlsxwriter; then
  echo "installing libxlsxwriter-dev (needed only for this comparison)" >&2
  apt-get install -y --no-install-recommends libxlsxwriter-dev >/dev/null
fi
cc -O2 -pthread -o "$work/walk_limit" "$tools/walk_limit.c"
"$top/scripts/build" "$top/build"
lw=${LW_BENCH_PROGRAM:-$top/build/listwright}
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLW_BUILD="$top/build" >/dev/null
cmake --build "$work/build" -- --quiet
bench=$work/build/xlsx_bench
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen

# As many rows as the program writes: those of the same listing as CSV (caption row included).
"$lw" -q -d "$tree" --overwrite -o "$work/rows.csv" >/dev/null 2>&1
rows=$(wc -l <"$work/rows.csv")

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# Wall-clock and CPU seconds of one command: "WALL CPU".
t() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time"
}
ours=("$lw" -q -d "$tree" --overwrite -o "$work/out.xlsx")
walker=("$work/walk_limit" -f -t iso -o "$work/walk.txt" "$tree")
writer=("$bench" xlsxwriter "$work/peer.xlsx" "$rows" listing)

t "${ours[@]}" >/dev/null; t "${walker[@]}" >/dev/null; t "${writer[@]}" >/dev/null  # warm up
: >"$work/a"; : >"$work/b"; : >"$work/c"
for ((i = 0; i < runs; i++)); do
  t "${ours[@]}" >>"$work/a"
  t "${walker[@]}" >>"$work/b"
  t "${writer[@]}" >>"$work/c"
done
col() { cut -d' ' -f"$1" "$2" | median; }
printf 'tree: %s, %s rows; load average: %s\n' "$tree" "$rows" "$(cut -d' ' -f1-3 /proc/loadavg)"
for k in 1 2; do
  a=$(col $k "$work/a"); b=$(col $k "$work/b"); c=$(col $k "$work/c")
  what=$([[ $k == 1 ]] && echo "wall clock" || echo "CPU")
  printf '%-10s listwright to XLSX %.3f s; walker %.3f s + libxlsxwriter %.3f s = %.3f s; ratio %.2f (target at most 1.2)\n' \
    "$what" "$a" "$b" "$c" "$(echo "$b + $c" | bc -l)" "$(echo "$a / ($b + $c)" | bc -l)"
done
