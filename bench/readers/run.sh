#!/usr/bin/env bash
# Readers in worker processes against the same readers in the program, over two folders: the
# real-file fixtures (documents, pictures, audio and video, each copied 40 times) and 1,000
# JPEG photos with camera data. Every figure is the best of three passes; the ratios compare
# commands measured side by side in this run.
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

seconds() { "$@" | sed 's/.*seconds=//'; }
for set in fixtures photos; do
  dir="$work/$set"
  in1=$(seconds taskset -c 0 "$build/reader_pool_bench" "$dir" inprocess 3)
  p1=$(seconds taskset -c 0 "$build/reader_pool_bench" "$dir" pool 3)
  in2=$(seconds "$build/reader_pool_bench" "$dir" inprocess 3)
  p2=$(seconds "$build/reader_pool_bench" "$dir" pool 3)
  echo "$set ($(ls "$dir" | wc -l) files): one core: in-process ${in1}s, pool ${p1}s; two cores: in-process ${in2}s, pool of two ${p2}s"
  awk -v a="$p1" -v b="$in1" 'BEGIN { printf "  one core:  pool / in-process = %.3f  (target: at most 1.2)\n", a / b }'
  awk -v a="$p2" -v b="$in2" 'BEGIN { printf "  two cores: pool of two / in-process = %.3f  (target: at most 0.7)\n", a / b }'
done
