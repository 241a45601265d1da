#!/usr/bin/env bash
# Times MD5 + SHA-1 + CRC-32 of every file of the generated "hash" tree (about 1 GB, one read
# per file as the checksum columns do it) against md5sum alone on the same files, warm
# cache, and prints the ratio (target: at most 1.2). Then the same three columns listed by the
# program in batch mode (name and the three digests to CSV: files digested on both cores while
# the walk goes on; a large file is shared by both cores when nothing else waits) against
# md5sum alone (target: at most 0.7). Processor times are printed beside the wall-clock ones.
#   bench/checksums/run.sh [TREE_PARENT] [RUNS]
# Needs the shared benchmark tools (mktree.py) in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
parent=${1:-/tmp/lw-bench}
runs=${2:-5}
tree=$parent/hash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -f $tools/mktree.py ]] || { echo "benchmark tools not found in $tools" >&2; exit 2; }
mkdir -p "$parent"
[[ -d $tree ]] || python3 "$tools/mktree.py" "$tree" --preset hash
cmake -S "$top/bench/checksums" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" -- -j2 >/dev/null

# The same file list for both, in the same order.
find "$tree" -type f -print0 | sort -z >"$work/files"
md5all() { xargs -0 md5sum -- <"$work/files"; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# t CMD...: prints "WALL CPU" in seconds (CPU: user + system time of the command and its
# children; on a shared machine it shows what the work costs when the wall clock cannot).
t() {
  local TIMEFORMAT='%R %U %S' out
  out=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{printf "%s %.3f\n", $1, $2 + $3}' <<<"$out"
}
col() { awk -v c="$1" '{print $c}'; }

# Warm the cache and check that both agree on every MD5.
md5all >"$work/md5sum.out"
"$work/build/checksum_bench" "$tree" "$work/ours.out"
awk '{print $1}' "$work/ours.out" | sort >"$work/ours.md5"
awk '{sub(/^\\/, "", $1); print $1}' "$work/md5sum.out" | sort >"$work/ref.md5"
cmp -s "$work/ours.md5" "$work/ref.md5" || { echo "MD5 values differ from md5sum" >&2; exit 1; }

: >"$work/ref"; : >"$work/ours"
for ((i = 0; i < runs; i++)); do
  t md5all >>"$work/ref"
  t "$work/build/checksum_bench" "$tree" /dev/null >>"$work/ours"
done
ref=$(col 1 <"$work/ref" | median)
ours=$(col 1 <"$work/ours" | median)
printf 'md5sum alone:           %.3f s (processor %.3f s)\n' "$ref" "$(col 2 <"$work/ref" | median)"
printf 'MD5+SHA-1+CRC-32 (ours): %.3f s (processor %.3f s)\n' "$ours" "$(col 2 <"$work/ours" | median)"
printf 'ratio: %.2f (target <= 1.20)\n' "$(echo "$ours / $ref" | bc -l)"

# The listing: LW_BENCH_PROGRAM names another build of the program.
lw=${LW_BENCH_PROGRAM:-$top/build/listwright}
[[ -n ${LW_BENCH_PROGRAM:-} ]] || "$top/scripts/build" "$top/build"
export XDG_CONFIG_HOME=$work/config
listing() { "$lw" -q -d "$tree" -c Name,ChecksumMD5,ChecksumSHA1,ChecksumCRC32 -o "$work/sums.csv" --overwrite; }
listing
# Every MD5 of the listing is md5sum's.
tr -d '\r"' <"$work/sums.csv" | awk -F';' 'length($3) == 32 { print $3 }' | sort >"$work/list.md5"
cmp -s "$work/list.md5" "$work/ref.md5" || { echo "listed MD5 values differ from md5sum" >&2; exit 1; }
: >"$work/ref"; : >"$work/list"
for ((i = 0; i < runs; i++)); do
  t md5all >>"$work/ref"
  t listing >>"$work/list"
done
ref=$(col 1 <"$work/ref" | median)
list=$(col 1 <"$work/list" | median)
printf 'md5sum alone:                     %.3f s (processor %.3f s)\n' "$ref" "$(col 2 <"$work/ref" | median)"
printf 'listing with MD5, SHA-1, CRC-32:  %.3f s (processor %.3f s)\n' "$list" "$(col 2 <"$work/list" | median)"
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'ratio: %.2f (target <= 0.70)\n' "$(echo "$list / $ref" | bc -l)"
