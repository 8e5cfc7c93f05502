#!/usr/bin/env bash
# The records window opening on a class of 30 pupils (6,000 results files) and on a school's share
# of 600 pupils (120,000 files in 600 folders), against `cat` of the same files, side by side: made
# once in a folder of the temporary folder (PIKUNO_BENCH_DIR overrides it) and kept. Both run warm
# (the files in the page cache), alternating, N times each; the medians and their ratio are printed,
# with the peak memory of opening the school. Then the read again after 30 new files appear, through
# the cache the window keeps, against the full read.
# Goals: each opening within 3 times cat; the school under 200 MB; the read again under 10 % of a
# full read.
#   tests/bench/class-records-bench.sh BUILD_DIR [N]
set -euo pipefail
build=${1:-build}
n=${2:-9}
bench="$build/tests/bench/class_records_bench"
dir="${PIKUNO_BENCH_DIR:-${TMPDIR:-/tmp}}/pikuno-bench-class"
"$bench" --make "$dir"

. "$(dirname "$0")/timing.sh"

for which in class school; do
    folder="$dir/$which"
    list=$(mktemp)
    find "$folder" -name 'kekka*.csv' -print0 >"$list"
    echo "== $which: $(tr -cd '\0' <"$list" | wc -c) files in $(find "$folder" -mindepth 1 -type d | wc -l) folders, $(du -sk "$folder" | cut -f1) KiB"
    xargs -0 -a "$list" cat >/dev/null  # warm
    "$bench" --read "$folder"
    cats=() reads=()
    for _ in $(seq "$n"); do
        cats+=("$(ms xargs -0 -a "$list" cat)")
        reads+=("$(ms "$bench" --read "$folder")")
    done
    rm -f "$list"
    cat_ms=$(printf '%s\n' "${cats[@]}" | median)
    read_ms=$(printf '%s\n' "${reads[@]}" | median)
    echo "cat:                  median ${cat_ms} ms  (runs: ${cats[*]})"
    echo "class_records_bench:  median ${read_ms} ms  (runs: ${reads[*]})"
    awk -v r="$read_ms" -v c="$cat_ms" 'BEGIN { printf "ratio: %.2f x cat (goal <= 3)\n", r / c }'
done
echo "== the school read again after 30 new files"
rounds=$("$bench" --reread "$dir/school" "$n")
echo "$rounds"
echo "$rounds" | sed -n 's/.*: \([0-9.]*\) %$/\1/p' | median |
    awk '{ printf "median: %.1f %% of a full read (goal < 10 %%)\n", $1 }'
