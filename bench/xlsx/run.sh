#!/usr/bin/env bash
# The workbook writer against libxlsxwriter's constant-memory mode: both write the same
# 100,000 rows x 5 cells (three text, two number columns); best of three runs each. Ours
# writes each row into the package as soon as it is complete, as the export does.
# (program.sh compares the whole program, walk included, with the walker plus libxlsxwriter.)
# Targets: time at most 2x libxlsxwriter's; peak memory below 10x the package's
# uncompressed size. Both writers are single-threaded: the time compared is the CPU time of
# the writing (user + system), which a busy shared machine does not distort; the wall-clock
# ratio is printed beside it.
#   bench/xlsx/run.sh [WORKDIR] [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=${1:-$(mktemp -d)}
rows=${2:-100000}
build="$work/build"

if ! pkg-config --exists xlsxwriter; then
  echo "installing libxlsxwriter-dev (needed only for this comparison)" >&2
  apt-get install -y --no-install-recommends libxlsxwriter-dev >/dev/null
fi

"$top/scripts/build" "$top/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLW_BUILD="$top/build" >/dev/null
cmake --build "$build" -- -j2 --quiet

field() { sed -n "s/.*[[:space:]]$1=\([0-9.]*\).*/\1/p"; }

best() {  # best run of three (by CPU seconds) of one mode; prints its result line
  local mode=$1 best_line="" best_s=""
  for _ in 1 2 3; do
    local line s
    line=$(QT_QPA_PLATFORM=offscreen "$build/xlsx_bench" "$mode" "$work/$mode.xlsx" "$rows")
    s=$(echo "$line" | field cpu_seconds)
    if [[ -z "$best_s" ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
      best_s=$s; best_line=$line
    fi
  done
  echo "$best_line"
}

ours=$(best ours)
theirs=$(best xlsxwriter)
echo "$ours"
echo "$theirs"
o_s=$(echo "$ours" | field cpu_seconds); t_s=$(echo "$theirs" | field cpu_seconds)
o_w=$(echo "$ours" | field seconds); t_w=$(echo "$theirs" | field seconds)
o_rss=$(echo "$ours" | field peak_rss_kib); o_base=$(echo "$ours" | field rss_before_kib)
o_size=$(echo "$ours" | field uncompressed_bytes)
awk -v o="$o_s" -v t="$t_s" -v ow="$o_w" -v tw="$t_w" 'BEGIN {
  printf "time ratio (ours / libxlsxwriter) = %.3f CPU, %.3f wall clock  (target: at most 2)\n", o / t, ow / tw }'
awk -v r="$o_rss" -v b="$o_base" -v s="$o_size" 'BEGIN {
  printf "memory: peak %.1f MiB (%.1f MiB before the workbook), package %.1f MiB uncompressed\n", r / 1024, b / 1024, s / 1048576
  printf "memory ratio (peak / uncompressed size) = %.3f, growth only = %.3f  (target: below 10)\n", r * 1024 / s, (r - b) * 1024 / s }'
