#!/usr/bin/env bash
# The real pikuno, copied alone into a fresh program folder with a problem file, on its own X
# server with a window manager: Start and the keys are clicked, the options are saved through the
# menu's access keys, and the files it writes are checked byte for byte (times aside).
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 3,+,4 5,-,5 left,op,right 2,+,8
e2e_start "$work/app"

# The window may be framed a moment after it maps: wait for the size, never a fixed time.
wait_for "the outer size is not 640x460" gives 640x460 outer_size "$main"

start_button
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
# The list shows what the file holds.
listed=$(rows 'けっかひょうじ' | sed -E 's/\|[0-9]+\.[0-9]$/|T/')
[ "$listed" = $'1|3+4|7|○|T\n2|5-5|0|×|T\n3|2+8|10|○|T' ] || fail "results list: $listed"

save_kanji_option
grep -q $'^kanji=1\r$' "$work/app/pikuno.ini" || fail "pikuno.ini: $(cat -A "$work/app/pikuno.ini")"
grep -q $'^output=1\r$' "$work/app/pikuno.ini" || fail "pikuno.ini output"

xdotool key --window "$main" alt+f x 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end with 終了"
echo "e2e: 1 passed, 0 failed"
