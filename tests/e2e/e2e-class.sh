#!/usr/bin/env bash
# A class on the real pikuno: the teacher sets up a class of three in the class settings window (the
# folder through the folder dialog, the names typed, kana among them, a name twice refused); at the
# next start the name picker comes up, a pupil picks their name with the keyboard, and the run's
# results file goes into their folder; another pupil picked from the menu gets theirs in their own.
# E2E_SHOTS=folder keeps a picture of the class settings window and of the name picker.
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
run_problems() {  # answers 3+4 and 5-5 with the keys 7 and 0
    start_button
    window 'すうゆうちょう－　1もんめ' >/dev/null || fail "problem 1 not shown"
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
echo "e2e class: 1 passed, 0 failed"
