#!/usr/bin/env bash
# Dialogs and boxes of the real pikuno under a window manager: a path typed into the problem-file
# dialog leaves nothing behind, so one click starts the run; warning boxes open above the
# stay-on-top windows and take the keyboard, which goes back to the main window afterwards.
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 1,+,1
problem_file "$work/app/other.csv" 9,-,1 4,+,4
e2e_start "$work/app"

topmost() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //' | xargs printf '%d\n'; }
open_problem_dialog() {  # types the path given into the problem-file dialog and presses Return
    menu f r
    window '(開く|Open)' >/dev/null || fail "no problem-file dialog"
    # Typed a little at a time, so that the completion list opens on the way where a name matches.
    xdotool type --delay 30 "${1%???????}"
    if compgen -G "${1%???????}*" >/dev/null; then
        wait_for "no completion list for ${1%???????}" popup_open
    fi
    xdotool type --delay 30 "${1: -7}"
    xdotool key Return
    wait_for "the problem-file dialog stays open" gone '(開く|Open)'
}

# A typed path and Return: nothing of the dialog is left on screen, and one click starts the run.
open_problem_dialog "$work/app/other.csv"
wait_for "windows are left on screen" gives 1 window_count
has_text 'すうゆうちょう' "$work/app/other.csv" || fail "the status bar does not show other.csv"
wait_for "the keyboard is not back in the main window" gives "$main" active
start_button
window 'すうゆうちょう－　1もんめ' >/dev/null || fail "one click did not start the run"
has_text 'すうゆうちょう－　1もんめ' '9-1=' || fail "not the problem of other.csv"
stop_button
results=$(window 'けっかひょうじ') || fail "no results window"

# With the results window over the main window, a missing problem file: the warning box is the
# topmost window and has the keyboard.
open_problem_dialog "$work/app/missing.csv"
start_button
box=$(window '警告') || fail "no warning box"
[ -n "$box" ] || fail "no warning box"
has_text '警告' '問題ファイルが見つかりません！' || fail "warning text: $(texts '警告')"
wait_for "the box is not the topmost window" gives "$box" topmost
wait_for "the box does not have the keyboard" gives "$box" active
xdotool key Return
wait_for "the box stays open" gone '警告'
wait_for "the keyboard is not back in the main window" gives "$main" active

# The same over the options dialog, for the help command with no help file.
menu s o
options=$(window 'オプション') || fail "no options dialog"
# The window manager gives the new dialog the keyboard: only then can the main window take it back.
wait_for "the options dialog does not have the keyboard" gives "$options" active
menu h h
box=$(window '警告') || fail "no warning box for the help file"
has_text '警告' 'ヘルプファイルが見つかりません！' || fail "help warning text: $(texts '警告')"
wait_for "the help box is not the topmost window" gives "$box" topmost
xdotool key Return
echo "e2e dialogs: 1 passed, 0 failed"
