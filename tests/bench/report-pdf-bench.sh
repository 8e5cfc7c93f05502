#!/usr/bin/env bash
# The report of a class as a PDF beside the read of its files that the records window does, side by
# side in one process (report_bench: median of N rounds of each), on the class of 30 pupils with 200
# runs of 45 rows each that class-records-bench.sh makes; then the peak memory of
# `pikuno --report-pdf` for that class and for a class of 120 (the 30 copied four times) beside the
# read's own: what the report adds to the read should stay flat as the class grows. Goal: the report at most 2 times the read.
#   tests/bench/report-pdf-bench.sh BUILD_DIR [N]
set -euo pipefail
build=${1:-build}
n=${2:-9}
dir="${PIKUNO_BENCH_DIR:-${TMPDIR:-/tmp}}/pikuno-bench-class"
"$build/tests/bench/class_records_bench" --make "$dir"
class=$dir/class
big=$dir/class120
if [ ! -f "$big/名簿.txt" ]; then
    rm -rf "$big"
    mkdir -p "$big"
    for copy in 0 1 2 3; do
        for pupil in $(seq 1 30); do
            name=$(printf '生徒%03d' $((copy * 30 + pupil)))
            cp -r "$class/$(printf '生徒%03d' "$pupil")" "$big/$name"
            printf '%s\r\n' "$name"
        done
    done | iconv -f UTF-8 -t CP932 >"$big/名簿.tmp"
    mv "$big/名簿.tmp" "$big/名簿.txt" # last, so that a copy cut short is made again
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR=$out
find "$class" -name 'kekka*.csv' -print0 | xargs -0 cat >/dev/null # warm
echo "== a class of 30: $(find "$class" -name 'kekka*.csv' | wc -l) files"
"$build/tests/bench/report_bench" "$class" "$out/report.pdf" "$n"
echo "   $(pdfinfo "$out/report.pdf" | grep Pages), $(du -k "$out/report.pdf" | cut -f1) KiB"
for folder in "$class" "$big"; do
    find "$folder" -name 'kekka*.csv' -print0 | xargs -0 cat >/dev/null
    # The read alone holds every run, as the window does: the report's own share is the difference.
    echo "== the read of $(basename "$folder"): $("$build/tests/bench/class_records_bench" --read "$folder")"
    /usr/bin/time -f '%e s, peak memory %M KiB' "$build/pikuno" --report-pdf "$out/report.pdf" "$folder" 2>&1 |
        sed "s|^|   pikuno --report-pdf: |"
done
