#!/usr/bin/env bash
# Readers in worker processes against the same readers in the program, over two folders: the
# real-file fixtures (documents, pictures, audio and video, each copied 40 times) and 1,000
# JPEG photos with camera data. Every figure is the best of three passes, warm (in one
# process) and fresh (a process each, as listings run); the ratios compare commands measured
# side by side in this run.
#   bench/readers/run.sh [WORKDIR]
# Targets: on one core (taskset -c 0) the pool costs at most 1.2 times the in-process time;
# with two cores the pool of two takes at most 0.7 times it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=${1:-$(mktemp -d)}
build="$work/build"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target reader_pool_bench -- -j2 --quiet

fixtures="$work/fixtures"
rm -rf "$fixtures"; mkdir -p "$fixtures"
for i in $(seq -w 0 39); do
  for f in "$top"/tests/fixtures/documents/*.{pdf,xlsx} "$top"/tests/fixtures/media/*.{jpg,tif,png,mkv,mp4,flac,mp3,ogg}; do
    base=$(basename "$f"); cp "$f" "$fixtures/${i}_$base"
  done
done
photos="$work/photos"
rm -rf "$photos"; mkdir -p "$photos"
jpegs=("$top"/tests/fixtures/media/{nikon_d2h,canon_makernote,iphone4s_lens}.jpg)
for i in $(seq -w 0 999); do cp "${jpegs[$((10#$i % 3))]}" "$photos/IMG_$i.jpg"; done

# Prints "WALL CPU" of one measurement: the best wall-clock time of the passes and the least
# processor time of a pass (program and workers; exiftool, a child of the reader, is not in it).
# Warm: three passes in one process, so the program's own reading has its modules loaded and
# its exiftool started from the second pass on. Fresh: each pass a process of its own, as
# every listing in batch mode is (the program loads the modules it reads with, the workers
# theirs); the best of three such processes.
measure() { "$@" | sed 's/.*cpu=\([0-9.]*\) seconds=\([0-9.]*\).*/\2 \1/'; }
measure_fresh() {
  local i
  for i in 1 2 3; do measure "$@"; done | sort -n | head -n 1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for set in fixtures photos; do
  dir="$work/$set"
  for kind in warm fresh; do
    if [[ $kind == warm ]]; then m=measure passes=3; else m=measure_fresh passes=1; fi
    read -r in1 in1cpu < <($m taskset -c 0 "$build/reader_pool_bench" "$dir" inprocess $passes)
    read -r p1 p1cpu < <($m taskset -c 0 "$build/reader_pool_bench" "$dir" pool $passes)
    read -r in2 in2cpu < <($m "$build/reader_pool_bench" "$dir" inprocess $passes)
    read -r p2 p2cpu < <($m "$build/reader_pool_bench" "$dir" pool $passes)
    echo "$set ($(ls "$dir" | wc -l) files), $kind: one core: in-process ${in1}s (cpu ${in1cpu}s), pool ${p1}s (cpu ${p1cpu}s);" \
         "two cores: in-process ${in2}s (cpu ${in2cpu}s), pool of two ${p2}s (cpu ${p2cpu}s)"
    echo "  one core:  pool / in-process = $(ratio "$p1" "$in1")  (target: at most 1.2); cpu $(ratio "$p1cpu" "$in1cpu")"
    echo "  two cores: pool of two / in-process = $(ratio "$p2" "$in2")  (target: at most 0.7); cpu $(ratio "$p2cpu" "$in2cpu")"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
