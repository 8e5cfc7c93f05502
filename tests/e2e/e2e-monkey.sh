#!/usr/bin/env bash
# A child at the keyboard of a locked program in a class: random keys (access keys, Alt+F4, the
# menus' letters), typed digits and text, and clicks anywhere on the program's windows and their
# frames, close boxes included, for a while. Meanwhile no window opens that is not a child's, the
# program keeps running, the picker offers the child who just finished first, and every run lands
# in the folder of the name picked for it (read from the status bar once the picker has closed); at
# the end no file of the program folder or the class folder is changed or gone, and the only new
# files are results files in the pupils' folders.
#
#   e2e-monkey.sh PIKUNO [SECONDS [SEED]]     (default 120 seconds, seed 1; E2E_SEED too)
#
# The only thing it leaves out is what would end the test's own session: the window manager's own
# bindings (desktops, its menus, "show desktop"), and clicks outside the program's windows (the
# root window's menu ends openbox). E2E_SHOT=file.png keeps a picture of the screen at a failure.
source "$(dirname "$0")/lib.sh"
seconds=${2:-120}
seed=${3:-${E2E_SEED:-1}}
RANDOM=$seed
e2e_setup
mkdir -p "$work/app" "$work/share/1-2"
cp "$1" "$work/app/pikuno"
class="$work/share/1-2"
names=(たろう はなこ けん さくら)
problem_file "$work/app/足し算.csv" 1,+,1 2,+,2
printf '%s\r\n' "${names[@]}" | iconv -f UTF-8 -t CP932 >"$class/名簿.txt"
# The password is "せんせい2024"; nobody at the keyboard knows it.
hash='$argon2id$v=19$m=65536,t=2,p=1$HrSnQBBpf8ojMnlQJTKAig$KfYFkAKtqxTiGhcdtUKGlBpdWgTSsXBkJ2PAVPvqHow'
printf '[Class]\r\nfolder=%s\r\n[Teacher]\r\npasswordHash=%s\r\n' "$class" "$hash" >"$work/app/pikuno.ini"
# A file of the teacher's beside the class, and a pupil's earlier run.
mkdir -p "$class/はなこ"
printf '回数,問題,答え,結果,時間\r\n1,1+1,2,○,1.0\r\n' | iconv -f UTF-8 -t CP932 >"$class/はなこ/kekka20240101090000.csv"
problem_file "$class/練習.csv" 3,+,4
snapshot() { (cd "$work" && find app share -type f -print0 | xargs -0 sha256sum | LC_ALL=C sort); }
snapshot >"$work/before"

# The picker says in the log each time it opens, so that a pick made between two looks (the picker
# shown and closed again while the program lags, as under the sanitizers) is still counted.
export QT_LOGGING_RULES="pikuno.layout=true"
e2e_start "$work/app"
picker_title='なまえを えらんでね'
window "$picker_title" >/dev/null || fail "no name picker at the start"

# The windows a child may see: the main window, its results, the picker, the about box, the
# teacher's password box, the warnings and the error report, and menus (no title).
allowed='^(すうゆうちょう|すうゆうちょう－　[0-9]+もんめ|けっかひょうじ|なまえを えらんでね|バージョン情報|先生のパスワード|警告|数遊帳|)$'
keys=(Return Return space space Escape Tab shift+Tab Left Right Up Down BackSpace Delete Home End Page_Up
    Page_Down Menu shift+F10 F1 F2 F3 F4 F5 F10 F12 ctrl+q ctrl+w ctrl+a ctrl+c ctrl+v ctrl+z ctrl+s ctrl+o
    ctrl+p ctrl+n alt+F4 alt+F4 alt+F4 ctrl+F4 alt+Tab
    alt+f alt+f alt+s alt+s alt+h alt+n alt+r alt+c alt+k alt+x alt+o alt+p alt+t alt+d alt+l alt+m alt+a
    alt+e alt+u alt+q
    f s h n r c k x o p t d l m a e u y q
    1 2 3 4 5 6 7 8 9 0 KP_1 KP_4 KP_Enter KP_Add)
texts_typed=(あ たろう abc "1+1" ０ 123 ひみつ xyz "せんせい" "11")
nkeys=0 nclicks=0 ntyped=0 nruns=0 npicks=0 nfirst=0 nrecovered=0 nunseen=0
declare -A seen
for f in "$class"/*/kekka*.csv; do seen[$f]=1; done
named="" # the name the next run goes under, as the status bar said when the picker closed
may_run=0 # runs that name may still make: one a pick
finisher="" # whose run ended last
picker_was=1
openings_then=0 # the picker's openings the log had counted at the last run
openings() { grep -c ' names on its list$' "$work/pikuno.log" || true; }

visible_titles() {
    local id
    for id in $(visible_windows); do xdotool getwindowname "$id" 2>/dev/null || true; done
}

# The main window on the screen again when the window manager has put it away (iconified).
recover() {
    if ! xdotool search --all --onlyvisible --pid "$app" --name '^すうゆうちょう' >/dev/null 2>&1; then
        xdotool windowmap "$main" 2>/dev/null || true
        xdotool windowactivate "$main" 2>/dev/null || true
        nrecovered=$((nrecovered + 1))
    fi
}

# The name in the status bar, read when the picker has closed: nothing when none is chosen.
status_name() {
    local title found
    for _ in 1 2 3 4 5; do
        title=$(xdotool getwindowname "$main")
        found=$(texts "$title" 2>/dev/null) || true
        if [ -n "$found" ]; then
            sed -n 's/^なまえ：//p' <<<"$found"
            return 0
        fi
        sleep 0.2
    done
    fail "the main window cannot be read"
}

click_somewhere() {
    local ids id X Y WIDTH HEIGHT SCREEN l=0 r=0 t=0 b=0 extents x y button=1
    mapfile -t ids < <(visible_windows)
    [ ${#ids[@]} -gt 0 ] || return 0
    id=${ids[RANDOM % ${#ids[@]}]}
    # Half of the clicks go to the main window's client area, where the keys, Start and Stop are.
    [ $((RANDOM % 2)) = 0 ] && xdotool search --all --onlyvisible --pid "$app" --name '^すうゆうちょう' >/dev/null &&
        id=$main
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || return 0
    if [ "$id" != "$main" ] || [ $((RANDOM % 4)) = 0 ]; then
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,) || true
        [ -n "$extents" ] && read -r l r t b <<<"$extents"
    fi
    x=$((X - l + RANDOM % (WIDTH + l + r)))
    y=$((Y - t + RANDOM % (HEIGHT + t + b)))
    [ $((RANDOM % 10)) = 0 ] && button=3
    xdotool mousemove "$x" "$y" click "$button" 2>/dev/null || true
    nclicks=$((nclicks + 1))
}

act() {
    local pick=$((RANDOM % 100)) text answers
    if [ "$pick" -lt 40 ]; then
        xdotool key "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null || true
        nkeys=$((nkeys + 1))
    elif [ "$pick" -lt 55 ]; then
        # An answer typed: the run's problems are 1+1 and 2+2, so half are right, and runs end often.
        answers=(2 4 "$((RANDOM % 11))" "$((RANDOM % 11))")
        xdotool type --delay 30 "${answers[RANDOM % 4]}" 2>/dev/null || true
        ntyped=$((ntyped + 1))
    elif [ "$pick" -lt 60 ]; then
        text=${texts_typed[RANDOM % ${#texts_typed[@]}]}
        xdotool type --delay 30 "$text" 2>/dev/null || true
        ntyped=$((ntyped + 1))
    else
        click_somewhere
    fi
}

observe() {
    local titles title picker_now=0 f folder focused
    kill -0 "$app" 2>/dev/null || fail "the program is gone (seed $seed)"
    titles=$(visible_titles)
    while IFS= read -r title; do
        [[ $title =~ $allowed ]] || fail "a window that is not a child's opened: \"$title\" (seed $seed)"
        [ "$title" = "$picker_title" ] && picker_now=1
    done <<<"$titles"
    if [ "$picker_now" = 1 ] && [ "$picker_was" = 0 ] && [ -n "$finisher" ]; then
        # Opened after a run: the child who just finished has the focus.
        focused=$("$e2e_dir/atspi.py" focused "$picker_title" 2>/dev/null) || true
        if [ -n "$focused" ]; then
            [ "$focused" = "$finisher" ] || fail "the picker after $finisher's run offers \"$focused\" first (seed $seed)"
            nfirst=$((nfirst + 1))
        fi
        finisher=""
    fi
    if [ "$picker_now" = 0 ] && [ "$picker_was" = 1 ]; then
        named=$(status_name)
        if [ -n "$named" ]; then
            may_run=1
            npicks=$((npicks + 1))
        else
            may_run=0
        fi
    fi
    picker_was=$picker_now
    for f in "$class"/*/kekka*.csv; do
        [ -e "$f" ] && [ -z "${seen[$f]:-}" ] || continue
        seen[$f]=1
        folder=$(basename "$(dirname "$f")")
        if [ "$may_run" = 0 ] && [ "$(openings)" -gt "$openings_then" ]; then
            # The picker opened and closed between two looks: the name is read from the screen now,
            # where it stands beside the run's results.
            named=$(status_name)
            may_run=1
            npicks=$((npicks + 1))
            nunseen=$((nunseen + 1))
        fi
        [ "$folder" = "$named" ] && [ "$may_run" = 1 ] ||
            fail "a run landed in $folder's folder; the name picked for it was \"$named\" (seed $seed)"
        may_run=0
        openings_then=$(openings)
        finisher=$folder
        nruns=$((nruns + 1))
    done
    recover
}

echo "e2e monkey: seed $seed, $seconds s"
end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
    act
    sleep 0.15 # a press on a focused button is animated for 100 ms
    observe
done
sleep 1
observe
kill -0 "$app" 2>/dev/null || fail "the program is gone at the end"

# Nothing kept was changed or removed; what is new is results files in the pupils' folders.
snapshot >"$work/after"
gone=$(LC_ALL=C comm -23 "$work/before" "$work/after")
[ -z "$gone" ] || fail "files changed or removed: $gone"
while read -r _ path; do
    [ "$path" = app/名簿の控え.txt ] && continue # the class list read last, kept on this machine
    [[ $path =~ ^share/1-2/([^/]+)/kekka[0-9_]+\.csv$ ]] && [[ " ${names[*]} " == *" ${BASH_REMATCH[1]} "* ]] ||
        fail "a new file that is no pupil's results: $path"
done < <(LC_ALL=C comm -13 "$work/before" "$work/after")
if grep -E 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' "$work/pikuno.log" >&2; then
    fail "the sanitizers found something"
fi
echo "e2e monkey: $nkeys keys, $nclicks clicks, $ntyped typed, $npicks picks, $nruns runs," \
    "$nfirst pickers after a run checked, $nunseen picks seen only in the log, $nrecovered times the main window put back"
[ "$npicks" -ge 1 ] && [ "$nruns" -ge 1 ] || fail "the child made no run: the monkey proves nothing (seed $seed)"
echo "e2e monkey: 1 passed, 0 failed"
