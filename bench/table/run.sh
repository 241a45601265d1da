#!/usr/bin/env bash
# Sorts one million generated file names by natural order in the listing table and with GNU
# sort's version order (-V, the closest peer) on the same names, and prints the ratio; also
# prints the table's memory per listing row.
#   bench/table/run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$top/bench/table" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" -- -j2 >/dev/null
"$work/build/table_bench" --names-out "$work/names.txt"
"$work/build/table_bench" --benchmark_format=json >"$work/result.json"
s=$(date +%s.%N); LC_ALL=C sort -V "$work/names.txt" >/dev/null; e=$(date +%s.%N)
peer_ms=$(echo "($e - $s) * 1000" | bc -l)
python3 - "$work/result.json" "$peer_ms" <<'PY'
import json, sys
res = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
peer = float(sys.argv[2])
fill = res["BM_FillListing/iterations:1"]
sort = res["BM_SortByName/iterations:3"]
print(f"bytes per listing row: {fill['bytes_per_row']:.0f} (resident growth {fill['rss_growth_MiB']:.0f} MiB for 1M rows)")
print(f"natural sort of 1M rows: {sort['real_time']:.0f} ms; sort -V: {peer:.0f} ms; ratio {sort['real_time']/peer:.2f}")
PY
