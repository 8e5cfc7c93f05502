#!/usr/bin/env bash
# pikuno --practice OUT.csv [FOLDER] [--facts SET.csv] [--count N], with no display, on a fixture
# class on a day fixed by faketime: the practice written as a problem file that --check takes whole,
# what the command says of it, the class's set and count or the ones named, the settings file's
# without a class, and exit 2 with the reason when FOLDER, the set or the class's practice file
# cannot be read or OUT cannot be written, OUT then as it was.
#   practice.sh PIKUNO
set -euo pipefail
pikuno=$(realpath "$1")
# shellcheck source=cli-lib.sh
source "$(dirname "$0")/cli-lib.sh"
command -v faketime >/dev/null || {
    echo "practice: faketime is missing (scripts/install-deps installs it)" >&2
    exit 1
}
# The program on Friday 15 March 2024 at noon.
run_today() {
    local code=$1 rc=0
    shift
    (cd "${run_in:-$work}" && exec timeout 20 faketime '2024-03-15 12:00:00' "$pikuno" "$@") >"$work/out" \
        2>"$work/err" || rc=$?
    [ "$rc" -eq "$code" ] || fail "pikuno $*: exit $rc, not $code: $(cat "$work/err")"
}
lines() { tr -d '\r' <"$1" | paste -sd ' '; }

# A class of two whose practice is six problems over six facts; たろう knows 1+1 (fluent on the 13th and
# the 14th) and missed 7+3 yesterday; はなこ has no folder yet.
class=$work/1年1組
mkdir -p "$class/たろう"
printf 'たろう\r\nはなこ\r\n' | cp932 >"$class/名簿.txt"
printf 'count=6\r\nfluency=6\r\nfrom=練習.csv\r\n1,+,1\r\n2,+,2\r\n7,+,3\r\n10,-,6\r\n3,+,4\r\n5,-,2\r\n' | cp932 \
    >"$class/練習.txt"
results "$class/たろう/kekka20240313090000.csv" "1+1 ○ 1.0"
results "$class/たろう/kekka20240314090000.csv" "7+3 × 8.0" "1+1 ○ 1.0"

out=$work/練習.csv
run_today 0 --practice "$out" "$class/たろう"
[ "$(cat "$work/out")" = "$out: 練習 6 問（まちがい 1、復習 1、初めて 4）、覚えた問題 1 / 6（すらすらスコア 17）" ] ||
    fail "what the practice says: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "the practice wrote on standard error: $(cat "$work/err")"
# The new facts the easiest first (a double, with 2, a near double, then 10-6), the missed one and
# the known one brought forward among them.
[ "$(lines "$out")" = "2,+,2 5,-,2 7,+,3 1,+,1 3,+,4 10,-,6" ] || fail "the practice: $(lines "$out")"
run 0 --check "$out"
grep -qF '問題 6 問 / 読み飛ばし 0 行' "$work/out" || fail "Start would not ask it whole: $(cat "$work/out")"
cp "$out" "$work/good.csv"

# The count and the set named stand in for the class's; OUT is replaced whole.
run_today 0 --practice "$out" "$class/たろう" --count 3
[ "$(lines "$out")" = "2,+,2 7,+,3 5,-,2" ] || fail "--count 3: $(lines "$out")"
printf '7,+,3\r\n9,-,9\r\nnot a problem\r\n' >"$work/set.csv"
run_today 0 --practice "$out" "$class/たろう" --facts "$work/set.csv" --count 4
[ "$(cat "$work/out")" = "$out: 練習 4 問（まちがい 1、初めて 1、くり返し 2）、覚えた問題 0 / 2（すらすらスコア 0）" ] ||
    fail "--facts: $(cat "$work/out")"
[ "$(lines "$out")" = "7,+,3 9,-,9 7,+,3 9,-,9" ] || fail "--facts: $(lines "$out")"

# Without a class: the settings file's count and set, the results folder beside the program.
cp "$pikuno" "$work/program/pikuno"
printf '3,+,4\r\n4,+,3\r\n' >"$work/program/set.csv"
printf '[Practice]\r\nfacts=%s\r\ncount=4\r\n' "$work/program/set.csv" >"$work/program/pikuno.ini"
results "$work/program/kekka20240314090000.csv" "3+4 ○ 7.5"
pikuno=$work/program/pikuno run_today 0 --practice "$work/alone.csv"
[ "$(cat "$work/out")" = "$work/alone.csv: 練習 4 問（遅い 1、初めて 1、くり返し 2）、覚えた問題 0 / 2（すらすらスコア 0）" ] ||
    fail "without a class: $(cat "$work/out")"
[ "$(lines "$work/alone.csv")" = "3,+,4 4,+,3 3,+,4 4,+,3" ] || fail "without a class: $(lines "$work/alone.csv")"

# What cannot be done ends with 2 and the reason, prints nothing on standard output, and leaves
# OUT as it was, with no temporary file beside it.
cp "$work/good.csv" "$out"
mkdir "$work/damaged" "$work/damaged/じろう"
printf 'じろう\r\n' | cp932 >"$work/damaged/名簿.txt"
mkdir "$work/damaged/練習.txt"
wrong=(
    "a pupil without a folder yet|--practice $out $class/はなこ|結果のフォルダー $class/はなこ を読めません（Invalid filename）"
    "a folder that is a file|--practice $out $class/名簿.txt|結果のフォルダー $class/名簿.txt を読めません（Invalid filename）"
    "the class folder itself|--practice $out $class|$class はクラスのフォルダーです。その中の、子どもの名前のフォルダーを指定してください"
    "a set that is not there|--practice $out $class/たろう --facts $work/no-set.csv|練習する問題 $work/no-set.csv を読めません（ファイルが見つかりません）"
    "a set without a problem|--practice $out $class/たろう --facts $class/名簿.txt|練習する問題 $class/名簿.txt を読めません（正しい問題がありません）"
    "a class practice file that cannot be read|--practice $out $work/damaged/じろう|練習の設定を読めません（$work/damaged/練習.txt：ファイルではなくフォルダーです）"
    "OUT through a file|--practice $out/x.csv $class/たろう|$out/x.csv に書けません（Invalid filename）"
    "OUT in a folder that is not there|--practice $work/no-such-folder/x.csv $class/たろう|$work/no-such-folder/x.csv に書けません（Invalid filename）"
)
for case in "${wrong[@]}"; do
    IFS='|' read -r what arguments said <<<"$case"
    # shellcheck disable=SC2086 # the arguments are words (the paths hold no space)
    run_today 2 $arguments
    [ "$(cat "$work/err")" = "pikuno: $said" ] || fail "$what: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: wrote on standard output: $(cat "$work/out")"
    cmp -s "$out" "$work/good.csv" || fail "$what: OUT changed"
done
[ "$(ls -A "$work" | grep -c '\.tmp')" -eq 0 ] || fail "temporary files left beside OUT: $(ls "$work")"
# A set that cannot be read in the settings file stops the practice; one named stands in for it.
printf '[Practice]\r\nfacts=%s\r\n' "$work/program/gone.csv" >"$work/program/pikuno.ini"
pikuno=$work/program/pikuno run_today 2 --practice "$work/alone.csv"
[ "$(cat "$work/err")" = "pikuno: 練習の設定を読めません（$work/program/gone.csv：ファイルが見つかりません）" ] ||
    fail "the settings' set gone: $(cat "$work/err")"
pikuno=$work/program/pikuno run_today 0 --practice "$work/alone.csv" --facts "$work/set.csv"
# With a class set up, a practice needs the pupil's folder.
printf '[Class]\r\nfolder=%s\r\n' "$class" >"$work/program/pikuno.ini"
pikuno=$work/program/pikuno run_today 2 --practice "$work/alone.csv"
grep -qF 'pikuno: クラスでは、練習する子どもの結果のフォルダーを指定してください' "$work/err" ||
    fail "a class without FOLDER: $(cat "$work/err")"

# The option's own mistakes, with the usage.
run 2 --practice "$out" "$class/たろう" "$class/たろう"
grep -qF 'pikuno: --practice takes one folder' "$work/err" || fail "two folders: $(cat "$work/err")"
run 2 --practice "$out" --check "$out"
grep -qF 'pikuno: --practice goes without --check' "$work/err" || fail "with --check: $(cat "$work/err")"
for n in 0 501 x -1; do
    run 2 --practice "$out" "$class/たろう" --count "$n"
    grep -qF "pikuno: --count takes a number of problems from 1 to 500: $n" "$work/err" ||
        fail "--count $n: $(cat "$work/err")"
done
run 2 --count 5
grep -qF 'pikuno: --facts and --count go with --practice' "$work/err" || fail "--count alone: $(cat "$work/err")"
cmp -s "$out" "$work/good.csv" || fail "a wrong command line changed OUT"
run 0 --help
grep -qE -- '^  --practice <OUT.csv> ' "$work/out" || fail "--help does not list --practice: $(cat "$work/out")"

passed "practice"
