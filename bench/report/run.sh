#!/usr/bin/env bash
# The PDF report against a plain QPainter loop on Qt's PDF writer drawing the same 100,000
# rows x 6 texts (best of three by CPU time); target: at most 2x. Then the memory of the whole
# program in batch mode: the default listing of a generated tree written as PDF against the
# same listing written as CSV (peak resident memory); target: PDF below 2x CSV. The report with
# a seventh column of file-type icons is timed too (its cost against the report without it).
#   bench/report/run.sh [WORKDIR] [ROWS]
# LW_BENCH_TREE=large lists the 1M-file tree for the memory comparison (default: medium,
# 200k files). Needs the shared tree generator in ../shared/bench or $LW_BENCH_TOOLS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=${1:-$(mktemp -d)}
rows=${2:-100000}
build="$work/build"
mkdir -p "$work"

"$top/scripts/build" "$top/build" >/dev/null
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DLW_BUILD=$top/build" >/dev/null
cmake --build "$build" -- -j2 --quiet

field() { sed -n "s/.*[[:space:]]$1=\([0-9.]*\).*/\1/p"; }
best() {
  local mode=$1 best_line="" best_s=""
  for _ in 1 2 3; do
    local line s
    line=$(QT_QPA_PLATFORM=offscreen "$build/report_bench" "$mode" "$work/$mode.pdf" "$rows")
    s=$(echo "$line" | field cpu_seconds)
    if [[ -z "$best_s" ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
      best_s=$s; best_line=$line
    fi
  done
  echo "$best_line"
}
ours=$(best ours)
icons=$(best icons)
plain=$(best plain)
echo "$ours"
echo "$icons"
echo "$plain"
awk -v o="$(echo "$ours" | field cpu_seconds)" -v p="$(echo "$plain" | field cpu_seconds)" \
    -v ow="$(echo "$ours" | field seconds)" -v pw="$(echo "$plain" | field seconds)" 'BEGIN {
  printf "time ratio (report / plain QPainter loop) = %.3f CPU, %.3f wall clock  (target: at most 2)\n", o / p, ow / pw }'
awk -v i="$(echo "$icons" | field cpu_seconds)" -v o="$(echo "$ours" | field cpu_seconds)" 'BEGIN {
  printf "with an icon column: %.3f x the CPU time of the report without it\n", i / o }'

# Memory: the whole program, CSV against PDF of the same listing.
tools=${LW_BENCH_TOOLS:-$top/../shared/bench}
preset=${LW_BENCH_TREE:-medium}
tree=${LW_BENCH_PARENT:-/tmp/lw-bench}/$preset
if [[ ! -f $tools/mktree.py ]]; then echo "tree generator not found in $tools: memory comparison skipped"; exit 0; fi
[[ -d $tree ]] || { mkdir -p "$(dirname "$tree")"; python3 "$tools/mktree.py" "$tree" --preset "$preset"; }
mkdir -p "$work/config/Veltrum/Listwright"
printf '%s\r\n' '[Template0]' 'Fields=fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,' \
  '[ExportProfile]' 'MaxID=2' \
  '[ExportProfile1]' 'Name=CSV' 'ExpFormat=efCSV' 'OpenAfterExport=0' 'OverwritePrompt=0' \
  '[ExportProfile2]' 'Name=PDF' 'ExpFormat=efPDF' 'OpenAfterExport=0' 'OverwritePrompt=0' \
  >"$work/config/Veltrum/Listwright/Settings.ini"
peak() {  # $1 = template, $2 = output
  { XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' "$top/build/listwright" \
      "Dir=$tree" SubDirs=-1 "ExportTemplate=$1" "ExportFileName=$2" >/dev/null; } 2>&1 | tail -n 1
}
csv=$(peak CSV "$work/out.csv")
pdf=$(peak PDF "$work/out.pdf")
awk -v c="$csv" -v p="$pdf" 'BEGIN {
  printf "peak memory: CSV %.1f MiB, PDF %.1f MiB, ratio %.3f  (target: below 2)\n", c / 1024, p / 1024, p / c }'
