#!/usr/bin/env bash
# The teacher's desk on the real pikuno: a run with a wrong press, then the records window lists it,
# "practise the misses" saves a problem file through the save dialog and makes it the one in use,
# and the next Start asks exactly the problems of that file. The problem-file check lists the
# lines of a file with mistakes. E2E_SHOTS=folder keeps a picture of each window.
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 3,+,4 5,-,5 １,+,2 2,+,8 9,+,5 $'1,+,1\t'
printf '\x1a\r\n' >>"$work/app/足し算.csv"
e2e_start "$work/app"
shot() { [ -z "${E2E_SHOTS:-}" ] || /usr/bin/import -window root "$E2E_SHOTS/$1.png"; }
close_with_escape() {  # window id, title
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key Escape
    wait_for "the window $2 stays open" gone "$2"
}
key_for() {  # presses the key of a number: 1 to 9 in three rows, 0 and 10 below
    case $1 in
    0) key 0 3 ;;
    10) key 1 3 ;;
    *) key $((($1 - 1) % 3)) $((($1 - 1) / 3)) ;;
    esac
}

# The check: every line with its verdict, the skipped ones marked.
menu f c
check=$(window '問題ファイルのチェック') || fail "no check window"
wait_for "the check does not list 7 lines" gives 7 row_count '問題ファイルのチェック'
listed=$(rows '問題ファイルのチェック')
[ "$(sed -n 3p <<<"$listed")" = "×|3|１,+,2|1つ目の数が半角の数字だけではありません。全角の数字があります（半角の 0〜9 で書きます）" ] ||
    fail "check line 3: $(sed -n 3p <<<"$listed")"
[ "$(sed -n 6p <<<"$listed")" = "×|6|1,+,1·|2つ目の数が半角の数字だけではありません。空白があります（空白は入れません）" ] ||
    fail "check line 6: $(sed -n 6p <<<"$listed")"
[ "$(sed -n 7p <<<"$listed")" = "×|7|␚|ファイルの終わりの印（Ctrl-Z）から後は読みません" ] || fail "check line 7: $(sed -n 7p <<<"$listed")"
has_text '問題ファイルのチェック' '問題 3 問 / 読み飛ばし 4 行' || fail "check summary: $(texts '問題ファイルのチェック')"
shot check
close_with_escape "$check" '問題ファイルのチェック'

# A run: 5-5 after a wrong press.
start_button
window 'すうゆうちょう－　1もんめ' >/dev/null || fail "problem 1 not shown"
key_for 7
window 'すうゆうちょう－　2もんめ' >/dev/null || fail "problem 2 not shown"
key_for 1
key_for 0
window 'すうゆうちょう－　3もんめ' >/dev/null || fail "problem 3 not shown"
key_for 10
results=$(window 'けっかひょうじ') || fail "no results window"
close_with_escape "$results" 'けっかひょうじ'
run=("$work"/app/kekka*.csv)
[ -f "${run[0]}" ] || fail "no results file"

# The records window lists the run: 3 problems, 2 at the first try.
menu f k
records=$(window 'これまでの記録') || fail "no records window"
wait_for "the records do not list 1 run" gives 1 row_count 'これまでの記録'
row=$(rows 'これまでの記録')
[[ $row =~ ^[0-9]{4}/[0-9]{2}/[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\|3\|2\|67%\|[0-9]+\.[0-9]\|[0-9]+\.[0-9]\|$ ]] ||
    fail "records row: $row"
texts 'これまでの記録' | grep '^選んだ記録 1 回：問題 3 問、1回で正解 2 問（67%）' >/dev/null || fail "summary: $(texts 'これまでの記録')"
shot records
# The drill of a chosen range, from the records window.
xdotool windowactivate --sync "$records"
xdotool key alt+n
maker=$(window '問題ファイルを作る') || fail "no drill window"
has_text '問題ファイルを作る' '66 問' || fail "drill count: $(texts '問題ファイルを作る')"
shot drill
close_with_escape "$maker" '問題ファイルを作る'

# Practise the misses, in order, saved under the name the dialog proposes.
xdotool windowactivate --sync "$records"
xdotool key alt+m                                     # 順番をまぜる: off
wait_for "順番をまぜる stays ticked" gives unticked check_box 'これまでの記録' '順番をまぜる(M)'
xdotool key alt+p
save=$(window '(名前を付けて保存|Save As)') || fail "no save dialog"
shot save
xdotool key Return
wait_for "the save dialog stays open" gone '(名前を付けて保存|Save As)'
wait_for "no drill file in $work/app" compgen -G "$work/app/まちがい*.csv"
drill=("$work"/app/まちがい*.csv)
# The box says where it went; Return closes it.
saved=$(window '数遊帳') || fail "no word of where the drill went"
texts '数遊帳' | grep -F "${drill[0]}" >/dev/null || fail "the box does not say where: $(texts '数遊帳')"
shot saved
xdotool windowactivate --sync "$saved" key Return
wait_for "the box of where it went stays open" gone '数遊帳' 
[[ $(basename "${drill[0]}") =~ ^まちがい[0-9]{8}\.csv$ ]] || fail "drill name $(basename "${drill[0]}")"
# The missed 5-5, and any problem slower than twice the median, each once, in the order asked.
grep -q $'^5,-,5\r$' "${drill[0]}" || fail "5-5 is not in the drill: $(od -c "${drill[0]}")"
mapfile -t lines < <(tr -d '\r' <"${drill[0]}")
has_text "$(xdotool getwindowname "$main")" "${drill[0]}" || fail "the status bar does not show the drill"
close_with_escape "$records" 'これまでの記録'

# Start asks exactly the drill's problems.
start_button
for i in "${!lines[@]}"; do
    IFS=, read -r left op right <<<"${lines[$i]}"
    title="すうゆうちょう－　$((i + 1))もんめ"
    window "$title" >/dev/null || fail "problem $((i + 1)) not shown"
    has_text "$title" "$left$op$right=" || fail "problem $((i + 1)) is not $left$op$right: $(texts "$title")"
    if [ "$op" = + ]; then key_for $((left + right)); else key_for $((left - right)); fi
done
window 'けっかひょうじ' >/dev/null || fail "no results window after the drill"
wait_for "the results do not list the ${#lines[@]} problems of the drill" gives "${#lines[@]}" row_count 'けっかひょうじ'
echo "e2e desk: 1 passed, 0 failed"
