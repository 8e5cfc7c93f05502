#!/usr/bin/env bash
# A pupil's own practice on the real pikuno: a class whose teacher offers a practice of five
# problems over six facts, たろう with two runs on the share. At start-up the name picker; たろう
# picks their name, chooses じぶんの れんしゅう from the menu and presses Start: the run asks, in its
# order, the practice that `pikuno --practice` writes for the same folder today, and the run's
# results file in たろう's folder holds those facts. The next Start asks the next practice, which
# takes that run in.
# E2E_SHOTS=folder keeps a picture of the main window with the practice chosen.
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 9,+,1
class="$work/share/1-1"
mkdir -p "$class/たろう"
problem_file "$class/名簿.txt" たろう はなこ
problem_file "$class/練習.txt" count=5 fluency=6 from=set.csv 1,+,1 2,+,2 7,+,3 10,-,6 3,+,4 5,-,2
# 1+1 fluent two days ago and yesterday, 7+3 missed yesterday.
run_file() {  # days ago, rows "problem,answer,mark,seconds"...
    local file i=1 row
    file="$class/たろう/kekka$(date -d "$1 days ago" +%Y%m%d)090000.csv"
    shift
    {
        printf '回数,問題,答え,結果,時間\r\n'
        for row in "$@"; do
            printf '%s,%s\r\n' "$i" "$row"
            i=$((i + 1))
        done
    } | iconv -f UTF-8 -t CP932 >"$file"
}
run_file 2 '1+1,2,○,1.0'
run_file 1 '7+3,10,×,8.0' '1+1,2,○,1.0'
printf '[Class]\r\nfolder=%s\r\n' "$class" >"$work/app/pikuno.ini"
shot() { [ -z "${E2E_SHOTS:-}" ] || /usr/bin/import -window "$1" "$E2E_SHOTS/$2.png"; }

# What the command says the next practice is, as problems "1+1", one a line.
practice_now() {
    "$work/app/pikuno" --practice "$work/expected.csv" "$class/たろう" >"$work/practice.out" 2>&1 ||
        fail "pikuno --practice: $(cat "$work/practice.out")"
    tr -d '\r' <"$work/expected.csv" | tr -d ','
}
# The problems of たろう's newest results file, one a line.
newest_results() {
    local newest
    newest=$(compgen -G "$class/たろう/kekka*.csv" | sort | tail -n 1)
    iconv -f CP932 -t UTF-8 "$newest" | tr -d '\r' | tail -n +2 | cut -d, -f2
}
press_number() {  # the key that answers a number from 0 to 10
    case $1 in
    0) key 0 3 ;;
    10) key 1 3 ;;
    *) key $((($1 - 1) % 3)) $((($1 - 1) / 3)) ;;
    esac
}
# Answers a run of that many problems, each right; prints the problems as asked.
answer_run() {
    local n title problem
    for n in $(seq "$1"); do
        title="すうゆうちょう－　${n}もんめ"
        window "$title" >/dev/null || fail "problem $n is not shown"
        # Read again until the bus has the window under its new title too.
        problem=
        for _ in $(seq 100); do
            problem=$(texts "$title" | grep -xE '[0-9]+[+-][0-9]+=' | head -n 1) || true
            [ -n "$problem" ] && break
            sleep 0.1
        done
        [ -n "$problem" ] || fail "problem $n cannot be read: $(texts "$title")"
        echo "${problem%=}"
        press_number $((${problem%=}))
    done
}

e2e_start "$work/app"
picker=$(window 'なまえを えらんでね') || fail "no name picker at start-up"
wait_for "the picker does not have the keyboard" gives "$picker" active
xdotool key Return                                          # たろう, the first
wait_for "the picker stays open" gone 'なまえを えらんでね'
wait_for "the practice is not offered" gives unticked check_box 'すうゆうちょう' 'じぶんの れんしゅう'
menu f p
wait_for "the practice is not chosen" gives ticked check_box 'すうゆうちょう' 'じぶんの れんしゅう'
wait_for "the practice is not ready" has_text 'すうゆうちょう' 'れんしゅう：5もん'
shot "$main" practice-chosen

expected=$(practice_now)
[ "$(echo "$expected" | wc -l)" = 5 ] || fail "the command's practice: $expected"
start_button
asked=$(answer_run 5)
[ "$asked" = "$expected" ] || fail "the run asked $(echo "$asked" | paste -sd ' '), not $(echo "$expected" | paste -sd ' ')"
window 'けっかひょうじ' >/dev/null || fail "no results window"
wait_for "no results file of the run" gives 3 eval 'compgen -G "$class/たろう/kekka*.csv" | wc -l'
[ "$(newest_results)" = "$expected" ] || fail "the results file holds $(newest_results | paste -sd ' ')"
results=$(window 'けっかひょうじ')
xdotool windowactivate --sync "$results" 2>/dev/null || true
xdotool key Escape
wait_for "the results window stays open" gone 'けっかひょうじ'

# The next practice takes the run in: the command and the window agree on it again. Another process
# takes a file changed in the last seconds for one a sync service may still be writing: the run is
# dated a minute back, as it would be by the time the next child sits down.
wait_for "the next practice is not ready" has_text "$(xdotool getwindowname "$main")" 'れんしゅう：5もん'
touch -d '1 minute ago' "$(compgen -G "$class/たろう/kekka*.csv" | sort | tail -n 1)"
next=$(practice_now)
start_button
# The run's end let the name go: Start asks who is there, たろう first, who goes on with one press.
picker=$(window 'なまえを えらんでね') || fail "no name picker at the next Start"
wait_for "the picker does not have the keyboard" gives "$picker" active
xdotool key Return
wait_for "the picker stays open" gone 'なまえを えらんでね'
asked=$(answer_run 5)
[ "$asked" = "$next" ] || fail "the second run asked $(echo "$asked" | paste -sd ' '), not $(echo "$next" | paste -sd ' ')"
[ "$(newest_results)" = "$next" ] || fail "the second results file holds $(newest_results | paste -sd ' ')"
echo "e2e practice: 1 passed, 0 failed"
