#!/usr/bin/env bash
# The records window's read of a long history against `cat` of the same files, side by side:
# 10,000 results files of 45 rows, in a folder of the temporary folder (PIKUNO_BENCH_DIR overrides
# it), made once and kept. Both run warm (the files in the page cache), alternating, N times each;
# the medians and their ratio are printed. Goal: reading and summarising within 3 times cat.
#   tests/bench/records-bench.sh BUILD_DIR [N]
set -euo pipefail
build=${1:-build}
n=${2:-15}
bench="$build/tests/bench/records_bench"
dir="${PIKUNO_BENCH_DIR:-${TMPDIR:-/tmp}}/pikuno-bench-records"
"$bench" --make "$dir"
files=("$dir"/kekka*.csv)
echo "${#files[@]} files, $(du -sk "$dir" | cut -f1) KiB, $(cat "${files[@]}" | wc -l) lines"
"$bench" --read "$dir"

. "$(dirname "$0")/timing.sh"

cat "${files[@]}" >/dev/null  # warm
cats=() reads=()
for _ in $(seq "$n"); do
    cats+=("$(ms cat "${files[@]}")")
    reads+=("$(ms "$bench" --read "$dir")")
done
cat_ms=$(printf '%s\n' "${cats[@]}" | median)
read_ms=$(printf '%s\n' "${reads[@]}" | median)
echo "cat:            median ${cat_ms} ms  (runs: ${cats[*]})"
echo "records_bench:  median ${read_ms} ms  (runs: ${reads[*]})"
awk -v r="$read_ms" -v c="$cat_ms" 'BEGIN { printf "ratio: %.2f x cat (goal <= 3)\n", r / c }'
