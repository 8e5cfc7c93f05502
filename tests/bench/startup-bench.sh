#!/usr/bin/env bash
# Start-up of pikuno against a bare Qt window of the same controls (bare_window), side by side on a
# display of its own with a window manager: the time from launch to the mapped window and the peak
# memory, with the ratios pikuno / bare round by round. With a class of 30 set up, the time until
# the name picker is mapped, against the same bare window. And the bare window with the three other
# windows that the design makes hidden at every start (bare_window --designed), against which
# pikuno's own share shows. The four run in rounds, each round in another order (A B C D, B C D A,
# ...). Also whether pikuno maps at its outer size of 640 x 460 at once, or jumps to it after mapping.
#
#   tests/bench/startup-bench.sh [BUILD_FOLDER] [ROUNDS]    (defaults: build, 30)
#   PIKUNO_EXE=other/pikuno tests/bench/startup-bench.sh   measures another build of the program
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-30}
work=$(mktemp -d /tmp/pikuno-startup-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app" "$work/classapp" "$work/class" "$work/xdg"
chmod 700 "$work/xdg"
for app in app classapp; do
    cp "${PIKUNO_EXE:-$build/pikuno}" "$work/$app/pikuno"
    cp "$build/足し算.csv" "$work/$app/"
done
# A class of 30: its list in code page 932 with CR LF, as the class settings write it.
for i in $(seq -w 30); do printf 'せいと%s\r\n' "$i"; done | iconv -f UTF-8 -t CP932 >"$work/class/名簿.txt"
printf '[Class]\r\nfolder=%s/class/\r\n' "$work" >"$work/classapp/pikuno.ini"
picker='なまえを えらんでね'
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

run() {  # label, map_timer's options, program and its arguments
    local label=$1 title=$2
    shift 2
    (cd "$work" && "$build/tests/bench/map_timer" ${title:+--title "$title"} -- "$@") | sed "s/^/$label /" \
        >>"$work/runs"
}
run_label() {
    case $1 in
    A) run A "" "$work/app/pikuno" ;;
    B) run B "" "$build/tests/bench/bare_window" ;;
    C) run C "$picker" "$work/classapp/pikuno" ;;
    D) run D "" "$build/tests/bench/bare_window" --designed ;;
    esac
}
# A warm-up of each, not counted: the first start reads the fonts and libraries from disk.
for label in A B C D; do run_label "$label"; done
sed -i '/^[ABCD] /d' "$work/runs"
orders=("A B C D" "B C D A" "C D A B" "D A B C")
for i in $(seq "$rounds"); do
    for label in ${orders[$((i % 4))]}; do run_label "$label"; done
done

field() {  # label, key: the values of that key for the label's runs, in run order
    grep "^$1 " "$work/runs" | tr ' ' '\n' | sed -n "s/^$2=//p"
}
stats() {  # min median max of numbers on standard input
    sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
        printf "%.2f  %.2f  %.2f", v[1], m, v[NR] }'
}
ratios() {  # label, key[, yardstick label]: the label's runs / the yardstick's (bare), round by round
    paste <(field "$1" "$2") <(field "${3:-B}" "$2") | awk '{ printf "%.4f\n", $1 / $2 }'
}
echo "pikuno against a bare Qt window of the same controls, $rounds rounds (min  median  max)"
echo "  launch to mapped, ms    pikuno: $(field A map_ms | stats)    bare: $(field B map_ms | stats)"
echo "  peak memory, KiB        pikuno: $(field A peak_kib | stats)    bare: $(field B peak_kib | stats)"
echo "  ratio pikuno / bare     time: $(ratios A map_ms | stats)    memory: $(ratios A peak_kib | stats)"
echo "with a class of 30, launch to the name picker mapped"
echo "  time, ms                pikuno: $(field C map_ms | stats)"
echo "  peak memory, KiB        pikuno: $(field C peak_kib | stats)"
echo "  ratio pikuno / bare     time: $(ratios C map_ms | stats)    memory: $(ratios C peak_kib | stats)"
echo "the bare window with the designed windows made hidden (bare_window --designed)"
echo "  launch to mapped, ms    $(field D map_ms | stats)    peak memory, KiB $(field D peak_kib | stats)"
echo "  ratio to the bare       time: $(ratios D map_ms | stats)    memory: $(ratios D peak_kib | stats)"
echo "  pikuno / it             time: $(ratios A map_ms D | stats)    memory: $(ratios A peak_kib D | stats)"
jumps=$(paste <(field A outer_at_map) <(field A outer_settled) | awk '$1 != "640x460" || $2 != "640x460"' | wc -l)
echo "  pikuno runs not at 640x460 outside when mapped or after: $jumps of $rounds"
