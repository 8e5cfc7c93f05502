#!/usr/bin/env bash
# A whole run of the real pikuno with the keyboard alone: Return presses Start (it has the keyboard
# when the window opens), the answers are typed with xdotool, and the results file is the one a run
# with the mouse writes. A screen reader hears the problems left, the digits typed and the score.
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 3,+,4 5,+,5 0,+,1 2,-,2 4,+,4
listen_announcements
e2e_start "$work/app"
xdotool windowactivate --sync "$main"

xdotool key Return                                  # Start
window 'すうゆうちょう－　1もんめ' >/dev/null || fail "Return did not start the run"
has_label 'すうゆうちょう－　1もんめ' 'のこり 5' || fail "the problems left are not read as text: $(texts 'すうゆうちょう－　1もんめ')"
xdotool type --delay 80 7
window 'すうゆうちょう－　2もんめ' >/dev/null || fail "7 was not taken"
xdotool type --delay 80 10
window 'すうゆうちょう－　3もんめ' >/dev/null || fail "10 was not taken"
xdotool key 1 Return                                # 1, at once
window 'すうゆうちょう－　4もんめ' >/dev/null || fail "1 and Return were not taken"
xdotool key 5                                       # wrong
xdotool key KP_0                                    # the numeric keypad
window 'すうゆうちょう－　5もんめ' >/dev/null || fail "the keypad's 0 was not taken"
xdotool key 1                                       # 1, then the pause: wrong, 4+4 is 8
wait_for "a lone 1 was not judged after the pause" has_text 'すうゆうちょう－　5もんめ' 'はずれ'
xdotool key 8
window 'けっかひょうじ' >/dev/null || fail "no results window"
has_label 'すうゆうちょう－　5もんめ' '○ 3/5' || fail "the first-try count is not read as text: $(texts 'すうゆうちょう－　5もんめ')"

# Heard as they changed, once a change: the problems left and the score, and the digits typed. A
# screen reader reads the text when it hears of the change, so a text that changed again at once is
# read as the later one: only the texts that stood for a while are checked by name.
wait_for "the score was not announced: $(tr '\n' ' ' <"$work/announced")" grep -qxF 'label|○ 3/5' "$work/announced"
cell=$(grep -E '^label\|(のこり|○) ' "$work/announced") || true
[ "$(wc -l <<<"$cell")" = 6 ] && [ "$(head -n 1 <<<"$cell")" = 'label|のこり 5' ] \
    && [ "$(tail -n 1 <<<"$cell")" = 'label|○ 3/5' ] || fail "the cell announced: $(paste -sd ' ' <<<"$cell")"
typed=$(grep -E '^label\|1?$' "$work/announced") || true
[ "$(wc -l <<<"$typed")" = 6 ] && grep -qxF 'label|1' <<<"$typed" \
    || fail "the typed digits announced: $(paste -sd ' ' <<<"$typed")"

files=("$work"/app/kekka*.csv)
[ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "results files: ${files[*]}"
expected=$(printf '回数,問題,答え,結果,時間\r\n1,3+4,7,○,T\r\n2,5+5,10,○,T\r\n3,0+1,1,○,T\r\n4,2-2,0,×,T\r\n5,4+4,8,×,T\r\n' \
    | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(sed -E 's/,[0-9]+\.[0-9]\r$/,T\r/' "${files[0]}" | od -An -tx1)
[ "$expected" = "$actual" ] || fail "results file bytes: $(od -c "${files[0]}")"
echo "e2e keyboard: 1 passed, 0 failed"
