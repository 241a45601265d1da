#!/usr/bin/env bash
# Times MD5 + SHA-1 + CRC-32 of every file of the generated "hash" tree (about 1 GB, one read
# per file as the checksum columns do it) against md5sum alone on the same files, warm
# cache, and prints the ratio (target: at most 1.2). Then the same three columns listed by the
# program in batch mode (name and the three digests to CSV: files digested on both cores while
# the walk goes on) against md5sum alone (target: at most 0.7).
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
t() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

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
ref=$(median <"$work/ref")
ours=$(median <"$work/ours")
printf 'md5sum alone:           %.3f s\n' "$ref"
printf 'MD5+SHA-1+CRC-32 (ours): %.3f s\n' "$ours"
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
ref=$(median <"$work/ref")
list=$(median <"$work/list")
printf 'md5sum alone:                     %.3f s\n' "$ref"
printf 'listing with MD5, SHA-1, CRC-32:  %.3f s\n' "$list"
printf 'ratio: %.2f (target <= 0.70)\n' "$(echo "$list / $ref" | bc -l)"
