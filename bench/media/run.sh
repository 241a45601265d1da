#!/usr/bin/env bash
# Photo columns against exiftool: builds media_bench, makes a folder of 1,000 JPEG photos with
# camera data (copies of the test photos), and times both over it, best of three each. Then
# the formats only exiftool reads: 1,000 PNG photos listed by the program in batch mode (name
# and five EXIF columns; one exiftool kept running per reader worker) against
# `exiftool -fast -csv` over the same folder.
#   bench/media/run.sh [WORKDIR] [jpeg|exiftool]   (no part named: both)
# LW_BENCH_PROGRAM names another build of the program for the second part.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=${1:-$(mktemp -d)}
part=${2:-all}
build="$work/build"
photos="$work/photos"

best() {  # best wall-clock seconds of three runs of a command
  local b=""
  for _ in 1 2 3; do
    local s e t
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }')
    if [[ -z "$b" ]] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}

if [[ $part != exiftool ]]; then

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -- -j2 --quiet

rm -rf "$photos"; mkdir -p "$photos"
fixtures=("$top"/tests/fixtures/media/{nikon_d2h,canon_makernote,iphone4s_lens}.jpg)
for i in $(seq -w 0 999); do
  cp "${fixtures[$((10#$i % 3))]}" "$photos/IMG_$i.jpg"
done

ours_line=$("$build/media_bench" "$photos" 3)
ours=${ours_line##*seconds=}
tool=$(best exiftool -fast -csv "$photos")
echo "media_bench: $ours_line"
printf 'exiftool -fast -csv: seconds=%.4f\n' "$tool"
awk -v o="$ours" -v t="$tool" 'BEGIN { printf "ratio (ours / exiftool) = %.4f  (target: at most 0.5)\n", o / t }'
fi
[[ $part != jpeg ]] || exit 0

# The exiftool route through the program.
lw=${LW_BENCH_PROGRAM:-$top/build/listwright}
[[ -n ${LW_BENCH_PROGRAM:-} ]] || "$top/scripts/build" "$top/build"
pngs="$work/png"
rm -rf "$pngs"; mkdir -p "$pngs"
for i in $(seq -w 0 999); do cp "$top/tests/fixtures/media/photo_exif.png" "$pngs/P_$i.png"; done
export XDG_CONFIG_HOME=$work/config
listing_cmd=("$lw" -q -d "$pngs" -c Name,EXIFCamera,EXIFWidth,EXIFExposureTime,EXIFFNumber,EXIFISO -f csv -o "$work/png.csv" --overwrite)
tool_cmd=(exiftool -fast -csv "$pngs")
# The two sides take turns, round by round (LW_BENCH_ROUNDS, 3 by default), so that a change
# in the machine's load meets both; the least wall-clock time and the least processor time of
# everything each side starts (the program, its reader workers and their exiftools: a fairer
# figure on a machine shared with others) count.
have_perf=$(command -v perf >/dev/null && echo 1 || echo 0)
run() {  # prints "WALL CPU" of one run of a command (CPU 0 without perf)
  local s e
  s=$(date +%s.%N)
  if [[ $have_perf = 1 ]]; then
    perf stat -x, -e task-clock -o "$work/perf.txt" "$@" >/dev/null 2>&1
  else
    "$@" >/dev/null 2>&1
  fi
  e=$(date +%s.%N)
  local c=0
  [[ $have_perf = 1 ]] && c=$(awk -F, '/task-clock/ { printf "%.4f", $1 / 1000 }' "$work/perf.txt")
  awk -v s="$s" -v e="$e" -v c="$c" 'BEGIN { printf "%.4f %s\n", e - s, c }'
}
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
ours=""; tool=""; ours_cpu=""; tool_cpu=""
for _ in $(seq "${LW_BENCH_ROUNDS:-3}"); do
  read -r w c < <(run "${listing_cmd[@]}"); ours=$(least "$ours" "$w"); ours_cpu=$(least "$ours_cpu" "$c")
  read -r w c < <(run "${tool_cmd[@]}"); tool=$(least "$tool" "$w"); tool_cpu=$(least "$tool_cpu" "$c")
done
grep -q ';DMC-GX7;40;' "$work/png.csv" || { echo "the listing has no camera data" >&2; exit 1; }
printf 'listing of 1,000 PNG photos: seconds=%.4f\n' "$ours"
printf 'exiftool -fast -csv:         seconds=%.4f\n' "$tool"
awk -v o="$ours" -v t="$tool" 'BEGIN { printf "ratio (ours / exiftool) = %.4f  (target: at most 0.5)\n", o / t }'
if [[ $have_perf = 1 ]]; then
  printf 'processor time: listing %.4f s, exiftool %.4f s, ratio %.4f\n' "$ours_cpu" "$tool_cpu" \
    "$(awk -v o="$ours_cpu" -v t="$tool_cpu" 'BEGIN { print o / t }')"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
