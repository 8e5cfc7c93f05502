#!/usr/bin/env bash
# Start-up of pikuno against a bare Qt window of the same controls (bare_window), side by side on a
# display of its own with a window manager: the time from launch to the mapped window and the peak
# memory, in pairs run alternately (A B, B A, ...), with the ratios pikuno / bare pair by pair. Also
# whether pikuno maps at its outer size of 640 x 460 at once, or jumps to it after mapping.
#
#   tests/bench/startup-bench.sh [BUILD_FOLDER] [PAIRS]     (defaults: build, 30)
#   PIKUNO_EXE=other/pikuno tests/bench/startup-bench.sh   measures another build of the program
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-30}
work=$(mktemp -d /tmp/pikuno-startup-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app" "$work/xdg"
chmod 700 "$work/xdg"
cp "${PIKUNO_EXE:-$build/pikuno}" "$work/app/pikuno"
cp "$build/足し算.csv" "$work/app/"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

run() {  # label, program
    (cd "$work" && "$build/tests/bench/map_timer" -- "$2") | sed "s/^/$1 /" >>"$work/runs"
}
# A warm-up of each, not counted: the first start reads the fonts and libraries from disk.
run warm "$work/app/pikuno"
run warm "$build/tests/bench/bare_window"
for i in $(seq "$pairs"); do
    if [ $((i % 2)) -eq 1 ]; then
        run A "$work/app/pikuno"
        run B "$build/tests/bench/bare_window"
    else
        run B "$build/tests/bench/bare_window"
        run A "$work/app/pikuno"
    fi
done

field() {  # label, key: the values of that key for the label's runs, in run order
    grep "^$1 " "$work/runs" | tr ' ' '\n' | sed -n "s/^$2=//p"
}
stats() {  # min median max of numbers on standard input
    sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
        printf "%.2f  %.2f  %.2f", v[1], m, v[NR] }'
}
ratios() {  # key: pikuno / bare, pair by pair
    paste <(field A "$1") <(field B "$1") | awk '{ printf "%.4f\n", $1 / $2 }'
}
echo "pikuno against a bare Qt window of the same controls, $pairs pairs (min  median  max)"
echo "  launch to mapped, ms    pikuno: $(field A map_ms | stats)    bare: $(field B map_ms | stats)"
echo "  peak memory, KiB        pikuno: $(field A peak_kib | stats)    bare: $(field B peak_kib | stats)"
echo "  ratio pikuno / bare     time: $(ratios map_ms | stats)    memory: $(ratios peak_kib | stats)"
jumps=$(paste <(field A outer_at_map) <(field A outer_settled) | awk '$1 != "640x460" || $2 != "640x460"' | wc -l)
echo "  pikuno runs not at 640x460 outside when mapped or after: $jumps of $pairs"
