#!/usr/bin/env bash
# The real pikuno, copied alone into a fresh program folder with a problem file, on its own X
# server with a window manager: Start and the keys are clicked, the options are saved through the
# menu's access keys, and the files it writes are checked byte for byte (times aside).
set -euo pipefail
exe=$1
work=$(mktemp -d /tmp/pikuno-e2e-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/app" "$work/xdg"
chmod 700 "$work/xdg"
cp "$exe" "$work/app/pikuno"
printf '3,+,4\r\n5,-,5\r\nleft,op,right\r\n2,+,8\r\n' | iconv -f UTF-8 -t CP932 > "$work/app/足し算.csv"

# A display of our own; -noreset keeps the server up while clients come and go.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb
(cd "$work" && exec "$work/app/pikuno") >"$work/pikuno.log" 2>&1 &
app=$!
pids+=($app)

# The window of this instance whose title is exactly the text given.
window() {
    timeout 20 xdotool search --sync --all --onlyvisible --pid "$app" --name "^$1\$" | head -n 1
}
click() {  # window, x, y in the client area below the menu bar
    xdotool mousemove --window "$1" "$2" $(($3 + 19)) click 1
    sleep 0.2
}
key() {  # the centre of a key of the designed layout: column, row
    local lefts=(352 448 536) tops=(8 104 200 296)
    click "$main" $((lefts[$1] + 40)) $((tops[$2] + 42))
}

main=$(window 'すうゆうちょう') || fail "no main window"
[ -n "$main" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"
extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r l r t b <<<"$extents"
[ $((WIDTH + l + r))x$((HEIGHT + t + b)) = 640x460 ] || fail "outer size $((WIDTH + l + r))x$((HEIGHT + t + b))"

click "$main" $((16 + 76)) $((312 + 32))          # Start
window 'すうゆうちょう－　1もんめ' >/dev/null || fail "problem 1 not shown"
key 0 2                                            # 7
window 'すうゆうちょう－　2もんめ' >/dev/null || fail "problem 2 not shown"
key 0 0                                            # 1: wrong
key 0 3                                            # 0
window 'すうゆうちょう－　3もんめ' >/dev/null || fail "problem 3 not shown"
key 1 3                                            # 10
results=$(window 'けっかひょうじ') || fail "no results window"
[ -n "$results" ] || fail "no results window"
[ "$(xdotool getwindowname "$main")" = 'すうゆうちょう－　3もんめ' ] || fail "main title $(xdotool getwindowname "$main")"

files=("$work"/app/kekka*.csv)
[ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "results files: ${files[*]}"
[[ $(basename "${files[0]}") =~ ^kekka[0-9]{14}\.csv$ ]] || fail "results name $(basename "${files[0]}")"
expected=$(printf '回数,問題,答え,結果,時間\r\n1,3+4,7,○,T\r\n2,5-5,0,×,T\r\n3,2+8,10,○,T\r\n' | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(sed -E 's/,[0-9]+\.[0-9]\r$/,T\r/' "${files[0]}" | od -An -tx1)
[ "$expected" = "$actual" ] || fail "results file bytes: $(od -c "${files[0]}")"

# The options through the menu's access keys: kanji on, saved.
xdotool windowactivate --sync "$main"
xdotool key --window "$main" alt+s
sleep 0.3
xdotool key o
options=$(window 'オプション') || fail "no options dialog"
[ -n "$options" ] || fail "no options dialog"
xdotool mousemove --window "$options" 20 80 click 1    # 漢字表記
sleep 0.2
xdotool mousemove --window "$options" 100 188 click 1  # 保存
window '数遊帳' >/dev/null || fail "notation did not switch"
grep -q $'^kanji=1\r$' "$work/app/pikuno.ini" || fail "pikuno.ini: $(cat -A "$work/app/pikuno.ini")"
grep -q $'^output=1\r$' "$work/app/pikuno.ini" || fail "pikuno.ini output"

xdotool key --window "$main" alt+f x 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end with 終了"
echo "e2e: 1 passed, 0 failed"
