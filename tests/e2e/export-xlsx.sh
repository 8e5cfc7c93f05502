#!/usr/bin/env bash
# pikuno --export-xlsx OUT.xlsx [FOLDER], with no display: the workbook of a class folder, read back
# by a reader that is not ours (openpyxl), and what the command says of it, counted as the report
# counts; the folder the program would use when none is named, in the desk's kanji whatever the
# notation of its settings; the period named; and exit 2 with the reason when the folder or its class
# list cannot be read, OUT cannot be written or the module that writes workbooks is not beside the
# program, OUT then as it was.
#   export-xlsx.sh PIKUNO READ-WORKBOOK.PY
set -euo pipefail
pikuno=$(realpath "$1")
reader=$(realpath "$2")
# shellcheck source=cli-lib.sh
source "$(dirname "$0")/cli-lib.sh"
mkdir "$work/tmp"
export TMPDIR=$work/tmp
# Results files dated as if written a while ago.
dated() { touch -d '2024-03-10 12:00' "$@"; }

# A class of three, one of whose files is broken; じろう has no runs.
class=$work/1年1組
mkdir -p "$class/たろう" "$class/はなこ"
printf 'たろう\r\nじろう\r\nはなこ\r\n' | cp932 >"$class/名簿.txt"
results "$class/たろう/kekka20240308083015.csv" "12-5 ○ 2.5" "3+4 × 4.0"
dated "$class/たろう/kekka20240308083015.csv"
printf 'not a results file' >"$class/たろう/kekka20240309130000.csv"
dated "$class/たろう/kekka20240309130000.csv"
results "$class/はなこ/kekka20240309235959.csv" "10-3 ○ 1.5"
dated "$class/はなこ/kekka20240309235959.csv"

out=$work/きろく.xlsx
run 0 --export-xlsx "$out" "$class"
[ "$(cat "$work/out")" = "$out: 3 人（記録のある人 2 人）、記録 3 回（数えられない記録 1 回を含む）、問題 3 問、期間 2024/03/08 〜 2024/03/09、$class" ] ||
    fail "what the export says: $(cat "$work/out")"
# The report of the same class counts the same pupils.
run 0 --report-pdf "$work/class.pdf" "$class"
grep -qF "、3 人（記録のある人 2 人）、期間 2024/03/08 〜 2024/03/09、" "$work/out" ||
    fail "the report counts otherwise: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "the export wrote on standard error: $(cat "$work/err")"
/usr/bin/python3 "$reader" "$out" >"$work/cells" || fail "the workbook does not read: $(cat "$work/cells")"
for row in \
    $'s:たろう\td:2024-03-08 08:30:15\tn:2\tn:1\tn:0.5[0%]\tn:3.25[0.0]\tn:6.5[0.0]\t-' \
    $'s:たろう\td:2024-03-09 13:00:00\t-\t-\t-\t-\t-\ts:読めません：' \
    $'s:たろう\td:2024-03-08 08:30:15\tn:1\ts:12-5\tn:7\ts:○\tn:2.5[0.0]' \
    $'s:はなこ\td:2024-03-09 23:59:59\tn:1\ts:10-3\tn:7\ts:○\tn:1.5[0.0]' \
    'sheet クラス frozen=A2' \
    $'s:たろう\tn:1\tn:2\td:2024-03-09 13:00:00\tn:0.5[0%]\t-\tn:3.25[0.0]\ts:3+4\ts:読めない記録 1' \
    $'s:じろう\tn:0\tn:0\t-\t-\t-\t-\t-\t-' \
    $'s:名前\ts:日時\ts:回数\ts:問題\ts:答え\ts:結果\ts:時間'; do
    grep -qF -- "$row" "$work/cells" || fail "no row $row in: $(cat "$work/cells")"
done
# The class offering its pupils their own practice: a sheet of their scores, a row a pupil (たろう
# learning 12-5 and 3+4, はなこ 10-3; nobody knows a fact yet).
printf 'count=5\r\n12,-,5\r\n3,+,4\r\n10,-,3\r\n' | cp932 >"$class/練習.txt"
run 0 --export-xlsx "$work/practice.xlsx" "$class"
/usr/bin/python3 "$reader" "$work/practice.xlsx" >"$work/practice-cells" || fail "the workbook does not read"
for row in 'sheet すらすら ' $'s:たろう\tn:0\tn:0[+0;-0;0]\tn:0\tn:2\tn:1\tn:3\td:' $'s:はなこ\tn:0\tn:0[+0;-0;0]\tn:0\tn:1\tn:2\tn:3\td:'; do
    grep -qF -- "$row" "$work/practice-cells" || fail "no $row in: $(cat "$work/practice-cells")"
done
grep -qF 'sheet すらすら' "$work/cells" && fail "a sheet of the practice where none is offered"
rm "$class/練習.txt"
cp "$out" "$work/good.xlsx"

# A copy of pikuno alone: without the module that writes workbooks, exit 2 with the reason, and
# nothing written.
cp "$pikuno" "$work/program/pikuno"
results "$work/program/kekka20240301090000.csv" "1+1 ○ 1.0"
dated "$work/program/kekka20240301090000.csv"
printf '[Setting]\r\nkanji=0\r\n' >"$work/program/pikuno.ini"
pikuno=$work/program/pikuno run 2 --export-xlsx "$work/alone.xlsx"
[ "$(cat "$work/err")" = "pikuno: 印刷と書き出しの部品（pikuno-handon.so）が見つかりません。" ] ||
    fail "without the module: $(cat "$work/err")"
[ -e "$work/alone.xlsx" ] && fail "without the module, alone.xlsx was written"

# No folder named: the one the program would use, here the results folder of a program of its own
# (portable, the module beside it), in kanji though its settings file chooses kana for the pupils.
cp "$(dirname "$pikuno")/pikuno-handon.so" "$work/program/"
pikuno=$work/program/pikuno run 0 --export-xlsx "$work/default.xlsx"
[ "$(cat "$work/out")" = "$work/default.xlsx: 1 人（記録のある人 1 人）、記録 1 回、問題 1 問、期間 2024/03/01 〜 2024/03/01、$work/program/" ] ||
    fail "the default folder: $(cat "$work/out")"
/usr/bin/python3 "$reader" "$work/default.xlsx" >"$work/cells"
grep -qF $'s:program\td:2024-03-01 09:00:00\tn:1\ts:1+1\tn:2\ts:○\tn:1[0.0]' "$work/cells" ||
    fail "the default folder's workbook: $(cat "$work/cells")"
grep -qF $'s:名前\ts:日時\ts:回数\ts:問題\ts:答え\ts:結果\ts:時間' "$work/cells" || fail "not in kanji: $(cat "$work/cells")"

# Over a period: the runs in it only.
run 0 --export-xlsx "$work/period.xlsx" --from 2024-03-09 --to 2024-03-09 "$class"
grep -qF "3 人（記録のある人 2 人）、記録 2 回（数えられない記録 1 回を含む）、問題 1 問、期間 2024/03/09 〜 2024/03/09" \
    "$work/out" || fail "over a period: $(cat "$work/out")"

# What cannot be done ends with 2 and the reason, prints nothing on standard output, and leaves the
# workbook there as it was, with no scratch file anywhere.
wrong=(
    "a folder that is not there|--export-xlsx $out $work/no-such-folder|記録のフォルダー $work/no-such-folder を読めません（フォルダーが見つかりません）"
    "a folder that is a file|--export-xlsx $out $out|記録のフォルダー $out を読めません（フォルダーではありません）"
    "a class list that cannot be read|--export-xlsx $out $work/1年2組|$work/1年2組/名簿.txt を読めません（ファイルではなくフォルダーです）"
    "OUT through a file|--export-xlsx $out/x.xlsx $class|$out/x.xlsx に書き出せません（Invalid filename: Not a directory）"
    "OUT in a folder that is not there|--export-xlsx $work/no-such-folder/x.xlsx $class|$work/no-such-folder/x.xlsx に書き出せません（Invalid filename: No such file or directory）"
)
# A class whose list is a folder: its pupils' folders alone would pass for the class.
mkdir -p "$work/1年2組/名簿.txt" "$work/1年2組/たろう"
cp "$class/たろう/kekka20240308083015.csv" "$work/1年2組/たろう/"
for case in "${wrong[@]}"; do
    IFS='|' read -r what arguments said <<<"$case"
    # shellcheck disable=SC2086 # the arguments are words (the paths hold no space)
    run 2 $arguments
    [ "$(cat "$work/err")" = "pikuno: $said" ] || fail "$what: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: wrote on standard output: $(cat "$work/out")"
    cmp -s "$out" "$work/good.xlsx" || fail "$what: the workbook there changed"
done
# No room to make the workbook in: the workbook there stays whole.
TMPDIR=$work/no-such-folder run 2 --export-xlsx "$out" "$class"
grep -qF "pikuno: $out に書き出せません（一時フォルダー" "$work/err" || fail "no temporary folder: $(cat "$work/err")"
cmp -s "$out" "$work/good.xlsx" || fail "no temporary folder: the workbook there changed"
[ -z "$(ls -A "$work/tmp")" ] || fail "scratch files left: $(ls -A "$work/tmp")"
[ "$(ls -A "$work" | grep -c '\.tmp')" -eq 0 ] || fail "temporary files left beside OUT: $(ls "$work")"

# The option's own mistakes, with the usage.
run 2 --export-xlsx "$out" "$class" "$class"
grep -qF 'pikuno: --export-xlsx takes one folder' "$work/err" || fail "two folders: $(cat "$work/err")"
run 2 --check --export-xlsx "$out" "$class"
grep -qF 'pikuno: --export-xlsx goes without --check' "$work/err" || fail "with --check: $(cat "$work/err")"
run 2 --export-xlsx
grep -qF "pikuno: Missing value after '--export-xlsx'" "$work/err" || fail "no OUT: $(cat "$work/err")"
run 0 --help
grep -qE -- '^  --export-xlsx <OUT.xlsx> ' "$work/out" || fail "--help does not list --export-xlsx: $(cat "$work/out")"

passed "export-xlsx"
