#!/usr/bin/env bash
# A class on the real pikuno: the teacher sets up a class of three in the class settings window (the
# folder through the folder dialog, the names typed, kana among them, a name twice refused); at the
# next start the name picker comes up, a pupil picks their name with the keyboard, and the run's
# results file goes into their folder; another pupil picked from the menu gets theirs in their own.
# The records window then opens on the class: a row for each pupil, one pupil's own runs, and a drill
# of the class's misses.
# E2E_SHOTS=folder keeps a picture of the class settings window, the name picker and the class view.
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app" "$work/share/1-2"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 3,+,4 5,-,5
class="$work/share/1-2"
e2e_start "$work/app"
shot() { [ -z "${E2E_SHOTS:-}" ] || /usr/bin/import -window "$1" "$E2E_SHOTS/$2.png"; }
close_with_escape() {  # window id, title
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key Escape
    wait_for "the window $2 stays open" gone "$2"
}
# The file of each run a pupil made, one a line.
runs_of() { compgen -G "$class/$1/kekka*.csv" || true; }
# grep reads to the end: with -q it would stop the writer early, and pipefail would fail a match.
has_summary() { texts "$1" | grep -F -- "$2" | grep "^$2" >/dev/null; }  # window title, the summary's beginning
run_problems() {  # answers 3+4 and 5-5 with the keys 7 and 0; "miss" presses 8 before the 7
    start_button
    window 'すうゆうちょう－　1もんめ' >/dev/null || fail "problem 1 not shown"
    if [ "${1:-}" = miss ]; then
        key 1 2
        wait_for "no はずれ" has_text 'すうゆうちょう－　1もんめ' 'はずれ'
    fi
    key 0 2
    window 'すうゆうちょう－　2もんめ' >/dev/null || fail "problem 2 not shown"
    key 0 3
    results=$(window 'けっかひょうじ') || fail "no results window"
    wait_for "the results do not list the run" gives 2 row_count 'けっかひょうじ'
    close_with_escape "$results" 'けっかひょうじ'
}

# Without a class: no picker, and no name in the menu.
wait_for "a window besides the main window" gives 1 window_count

# The class settings: the folder through the folder dialog, then three names typed and saved.
menu s c
settings=$(window 'クラスの設定') || fail "no class settings window"
wait_for "the class settings window does not have the keyboard" gives "$settings" active
xdotool key alt+f
window '(クラスのフォルダーを選ぶ)' >/dev/null || fail "no folder dialog"
xdotool type --delay 30 "$class"
xdotool key Return
wait_for "the folder dialog stays open" gone 'クラスのフォルダーを選ぶ'
wait_for "the folder's list is not read" has_text 'クラスの設定' \
    '名簿に名前がまだありません。名前を追加して保存すると、名簿.txt に書きます。'
wait_for "the class settings window does not have the keyboard back" gives "$settings" active
xdotool key alt+e
for name in たろう hanako けん; do
    xdotool type --delay 100 "$name"
    xdotool key Return
done
has_text 'クラスの設定' 'hanako' || fail "the names are not listed: $(texts 'クラスの設定')"
# A name twice: refused as it is typed, and again when Enter would add it.
xdotool type --delay 100 けん
wait_for "the name twice is not refused as it is typed" has_text 'クラスの設定' '「けん」はもう名簿にあります'
shot "$settings" class-settings
xdotool key Return
window '警告' >/dev/null || fail "no warning for the name twice"
has_text '警告' '「けん」はもう名簿にあります' || fail "warning: $(texts '警告')"
xdotool key Return
wait_for "the warning stays open" gone '警告'
wait_for "the class settings window does not have the keyboard back" gives "$settings" active
xdotool key alt+s
wait_for "no class list in $class" test -s "$class/名簿.txt"
[ "$(iconv -f CP932 -t UTF-8 "$class/名簿.txt")" = $'たろう\r\nhanako\r\nけん\r' ] ||
    fail "class list: $(od -c "$class/名簿.txt")"
grep -qx "folder=$class"$'\r' "$work/app/pikuno.ini" || fail "settings file: $(cat "$work/app/pikuno.ini")"
close_with_escape "$settings" 'クラスの設定'

# The next start: the picker above the main window, the first name with the keyboard's focus.
menu f x
wait_for "the program does not end" gone 'すうゆうちょう'
e2e_start "$work/app"
picker=$(window 'なまえを えらんでね') || fail "no name picker at start-up"
wait_for "the picker does not have the keyboard" gives "$picker" active
has_text 'なまえを えらんでね' 'けん' || fail "picker: $(texts 'なまえを えらんでね')"
shot "$picker" name-picker
xdotool key Right Return                                    # hanako
wait_for "the picker stays open" gone 'なまえを えらんでね'
wait_for "the name is not shown" has_text 'すうゆうちょう' 'なまえ：hanako'
run_problems
wait_for "no results file in hanako's folder" gives 1 eval 'runs_of hanako | wc -l'
[ -z "$(compgen -G "$work/app/kekka*.csv")" ] || fail "a results file beside the program"

# Another pupil, from the menu: the picker starts at the name chosen so far.
menu f n
window 'なまえを えらんでね' >/dev/null || fail "no name picker from the menu"
xdotool key Left Return                                     # たろう
wait_for "the picker stays open" gone 'なまえを えらんでね'
wait_for "the new name is not shown" has_text "$(xdotool getwindowname "$main")" 'なまえ：たろう'
run_problems
wait_for "no results file in たろう's folder" gives 1 eval 'runs_of たろう | wc -l'
[ "$(runs_of hanako | wc -l)" = 1 ] || fail "hanako's folder: $(ls "$class/hanako")"
file=$(runs_of たろう)
[ "$(iconv -f CP932 -t UTF-8 "$file" | head -n 2 | tail -n 1 | cut -d, -f1-4)" = "1,3+4,7,○" ] ||
    fail "results file: $(iconv -f CP932 -t UTF-8 "$file")"

# A second run of hanako's, with a miss: three runs by two pupils.
menu f n
window 'なまえを えらんでね' >/dev/null || fail "no name picker from the menu"
xdotool key Right Return                                    # hanako
wait_for "the picker stays open" gone 'なまえを えらんでね'
wait_for "the name is not shown" has_text "$(xdotool getwindowname "$main")" 'なまえ：hanako'
run_problems miss
wait_for "no second results file in hanako's folder" gives 2 eval 'runs_of hanako | wc -l'

# The records window on the class: a row for each name of the list in its order, all chosen.
menu f k
records=$(window 'これまでの記録') || fail "no records window"
wait_for "the class is not listed" gives 3 row_count 'これまでの記録' 名前
mapfile -t pupils < <(rows 'これまでの記録' 名前)
[[ ${pupils[0]} == たろう\|1\|2\|*\|100%\|* ]] || fail "たろう's row: ${pupils[0]}"
[[ ${pupils[1]} == hanako\|2\|4\|*\|75%\|*3+4* ]] || fail "hanako's row: ${pupils[1]}"
[[ ${pupils[2]} == けん\|0\|0\|-\|* ]] || fail "けん's row: ${pupils[2]}"
has_summary 'これまでの記録' '選んだ 3 人：記録 3 回、問題 6 問、1回で正解 5 問（83%）' ||
    fail "class summary: $(texts 'これまでの記録')"
shot "$records" class-view
# One pupil: hanako's own runs, the missed one with a first try less.
xdotool windowactivate --sync "$records"
xdotool key Home Down                                       # hanako alone
wait_for "hanako's runs are not listed" gives 2 row_count 'これまでの記録' 日時
rows 'これまでの記録' 日時 | grep -F '|2|1|50%|' >/dev/null || fail "hanako's runs: $(rows 'これまでの記録' 日時)"
has_summary 'これまでの記録' '選んだ記録 2 回：問題 4 問、1回で正解 3 問（75%）' ||
    fail "hanako's summary: $(texts 'これまでの記録')"
shot "$records" class-pupil
# The whole class chosen again, and a drill of its misses saved where the dialog proposes.
xdotool key ctrl+a
wait_for "the class is not chosen again" has_summary 'これまでの記録' '選んだ 3 人：記録 3 回、問題 6 問、1回で正解 5 問（83%）'
xdotool key alt+p
window '(名前を付けて保存|Save As)' >/dev/null || fail "no save dialog"
xdotool key Return
wait_for "the save dialog stays open" gone '(名前を付けて保存|Save As)'
wait_for "no drill file in $work/app" compgen -G "$work/app/まちがい*.csv"
drill=("$work"/app/まちがい*.csv)
[ "$(head -n 1 "${drill[0]}")" = $'3,+,4\r' ] || fail "the class's drill: $(od -c "${drill[0]}")"
# The box that says where it went, closed as it proposes.
window '数遊帳' >/dev/null || fail "no word of where the class's drill went"
xdotool key Return
wait_for "the box of where it went stays open" gone '数遊帳'
close_with_escape "$records" 'これまでの記録'
echo "e2e class: 1 passed, 0 failed"
