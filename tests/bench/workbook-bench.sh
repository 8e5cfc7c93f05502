#!/usr/bin/env bash
# The workbook for spreadsheets of a class of 30 pupils with a school year of runs each (200 runs of
# 20 answers: 6,000 files, 120,000 rows), side by side with the records window's read of the same
# files, in one process: the read, then the workbook, N times, warm; the medians and their ratio.
# Then the peak memory of reading alone and of reading and writing, for the class of 30 and for a
# class of 120: what the workbook adds stays the same as the class grows. The classes are made once
# in a folder of the temporary folder (PIKUNO_BENCH_DIR overrides it) and kept.
# Goal: the workbook within 2 times the read; its memory flat.
#   tests/bench/workbook-bench.sh BUILD_DIR [N]
set -euo pipefail
build=${1:-build}
n=${2:-5}
bench="$build/tests/bench/workbook_bench"
dir="${PIKUNO_BENCH_DIR:-${TMPDIR:-/tmp}}/pikuno-bench-workbook"
"$bench" --make "$dir"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

. "$(dirname "$0")/timing.sh"

folder="$dir/class30"
echo "== class of 30: $(find "$folder" -name 'kekka*.csv' | wc -l) files, $(du -sk "$folder" | cut -f1) KiB"
find "$folder" -name 'kekka*.csv' -print0 | xargs -0 cat >/dev/null  # warm
"$bench" --write "$folder" "$out/class30.xlsx" >/dev/null
reads=() books=()
for _ in $(seq "$n"); do
    line=$("$bench" --write "$folder" "$out/class30.xlsx")
    echo "$line"
    reads+=("$(sed -n 's/^read \([0-9]*\) ms.*/\1/p' <<<"$line")")
    books+=("$(sed -n 's/.*workbook \([0-9]*\) ms.*/\1/p' <<<"$line")")
done
read_ms=$(printf '%s\n' "${reads[@]}" | median)
book_ms=$(printf '%s\n' "${books[@]}" | median)
echo "read:     median ${read_ms} ms"
echo "workbook: median ${book_ms} ms  ($(du -k "$out/class30.xlsx" | cut -f1) KiB)"
awk -v w="$book_ms" -v r="$read_ms" 'BEGIN { printf "ratio: %.2f x the read (goal <= 2)\n", w / r }'

echo "== peak memory (MB): reading alone, reading and writing, and what the workbook adds"
for class in class30 class120; do
    alone=$("$bench" --read "$dir/$class" | sed -n 's/.*peak memory \([0-9.]*\) MB/\1/p')
    both=$("$bench" --write "$dir/$class" "$out/$class.xlsx" | sed -n 's/.*peak memory \([0-9.]*\) MB/\1/p')
    awk -v c="$class" -v a="$alone" -v b="$both" 'BEGIN { printf "%s: read %.1f, read and workbook %.1f, the workbook %.1f\n", c, a, b, b - a }'
done
