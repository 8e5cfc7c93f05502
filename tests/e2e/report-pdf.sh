#!/usr/bin/env bash
# pikuno --report-pdf OUT [FOLDER] with no display at all: a class folder's report (its page, then a
# page a pupil, the period on every page, a pupil without runs told so and nothing more), a results
# folder's one page, the folder the program would show when none is named, the period named by
# --from, --to or --period; what it wrote on standard output, in the same words as the workbook's;
# and exit 2 with the reason on standard error when the folder or its class list cannot be read, OUT
# cannot be written or the module that makes reports is not beside the program, OUT then as it was
# and nothing left beside it.
#   report-pdf.sh PIKUNO
set -euo pipefail
pikuno=$(realpath "$1")
# shellcheck source=cli-lib.sh
source "$(dirname "$0")/cli-lib.sh"
page() { pdftotext -f "$2" -l "$2" "$1" -; }
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
# A class of three: 佐藤 with two runs, 鈴木 with one, 高橋 with none; and a results folder.
class=$work/1年3組
mkdir -p "$class/佐藤" "$class/鈴木" "$work/けっか"
printf '佐藤\r\n鈴木\r\n高橋\r\n' | iconv -f UTF-8 -t CP932 >"$class/名簿.txt"
results "$class/佐藤/kekka20240302090000.csv" "7+5 × 3.0" "1+1 ○ 1.0"
results "$class/佐藤/kekka20240304090000.csv" "7+5 ○ 2.0" "8+6 × 2.0" "1+1 ○ 1.0" "2+2 ○ 1.0"
results "$class/鈴木/kekka20240305100000.csv" "13-9 × 4.0" "3+4 ○ 1.0"
results "$work/けっか/kekka20240301090000.csv" "3+4 ○ 2.5" "12-5 × 4.0"

run 0 --report-pdf class.pdf "$class"
said="class.pdf: 4 ページ、3 人（記録のある人 2 人）、期間 2024/03/02 〜 2024/03/05、$class"
[ "$(cat "$work/out")" = "$said" ] || fail "the class: $(cat "$work/out")"
[ "$(pages "$work/class.pdf")" = 4 ] || fail "the class: $(pages "$work/class.pdf") pages"
first=$(page "$work/class.pdf" 1)
for text in 1年3組 名前 最後の記録 佐藤 鈴木 高橋 2024/03/02 2024/03/05 67% 50% '数字＝' '3 人（記録のある人 2 人）'; do
    grep -qF -- "$text" <<<"$first" || fail "page 1 lacks $text: $first"
done
for n in 2:佐藤:鈴木:67% 3:鈴木:佐藤:50%; do
    IFS=: read -r number name other figure <<<"$n"
    text=$(page "$work/class.pdf" "$number")
    grep -qF "$name" <<<"$text" || fail "page $number is not $name's: $text"
    grep -qF "$other" <<<"$text" && fail "page $number names $other too: $text"
    grep -qF -- "$figure" <<<"$text" || fail "page $number lacks $figure: $text"
    grep -qF '青 ○ 1回で正解' <<<"$text" || fail "page $number lacks the legend: $text"
done
# Every page says the period; 高橋's says only that he has no runs in it, and nothing a parent would
# read as praise.
for number in 1 2 3 4; do
    page "$work/class.pdf" "$number" | grep -qF '期間：2024/03/02 〜 2024/03/05' ||
        fail "page $number does not say the period: $(page "$work/class.pdf" "$number")"
done
empty=$(page "$work/class.pdf" 4 | tr -s '\n\f' '  ')
[ "$empty" = "高橋 1年3組 期間：2024/03/02 〜 2024/03/05 この期間の記録はありません 数遊帳 4/4 " ] ||
    fail "the page of a pupil without runs: $empty"
pdffonts "$work/class.pdf" | grep -qE '^IPAP?Gothic +CID TrueType +Identity-H +yes ' ||
    fail "the Japanese font is not embedded: $(pdffonts "$work/class.pdf")"
[ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"

# The class offering its pupils their own practice: the score in the class table and on each pupil's
# page (佐藤 knows 1+1, fluent on two days, of three facts); offered no more, nothing of it; a practice
# file that cannot be read is said on standard error and left out.
flat() { page "$1" "$2" | tr -d ' \n'; }
printf 'count=5\r\n1,+,1\r\n2,+,2\r\n3,+,4\r\n' >"$class/練習.txt"
run 0 --report-pdf practice.pdf "$class"
[ "$(pages "$work/practice.pdf")" = 4 ] || fail "the practice: $(pages "$work/practice.pdf") pages"
grep -qF 'すらすらスコア' <<<"$(flat "$work/practice.pdf" 1)" || fail "no score in the class table: $(page "$work/practice.pdf" 1)"
grep -qF 'すらすらスコア33（先週から±0）：覚えた1、練習中1、まだ1' <<<"$(flat "$work/practice.pdf" 2)" ||
    fail "佐藤's page: $(page "$work/practice.pdf" 2)"
grep -qF '覚えた日（新しい順）：3/4：1+1' <<<"$(flat "$work/practice.pdf" 2)" || fail "佐藤's page: $(page "$work/practice.pdf" 2)"
# The score's column takes no room from the others: no date, change or score line cut short.
for p in 1 2; do
    page "$work/practice.pdf" "$p" | grep -F '…' && fail "a text cut short on page $p: $(page "$work/practice.pdf" "$p")"
done
printf 'count=5\r\nuse=0\r\n1,+,1\r\n' >"$class/練習.txt"
run 0 --report-pdf practice.pdf "$class"
page "$work/practice.pdf" 1 | grep -qF 'すらすら' && fail "a practice not offered is on the page"
rm "$class/練習.txt"
mkdir "$class/練習.txt"
run 0 --report-pdf practice.pdf "$class"
grep -qF 'pikuno: 練習の設定を読めないので、練習のことは報告に入れません（ファイルではなくフォルダーです）' "$work/err" ||
    fail "an unreadable practice file: $(cat "$work/err")"
page "$work/practice.pdf" 2 | grep -qF 'すらすら' && fail "an unreadable practice is on the page"
rmdir "$class/練習.txt"

run 0 --report-pdf results.pdf "$work/けっか/"
[ "$(pages "$work/results.pdf")" = 1 ] || fail "the results folder: $(pages "$work/results.pdf") pages"
page "$work/results.pdf" 1 | grep -qF 'けっか' || fail "the results folder's name: $(page "$work/results.pdf" 1)"

# A copy of pikuno alone in a folder (the portable layout) with its results beside it: without the
# module that makes reports, exit 2 with the reason, and nothing written.
cp "$pikuno" "$work/program/pikuno"
cp -p "$work/けっか/kekka20240301090000.csv" "$work/program/" # made long ago, as its name says
pikuno=$work/program/pikuno run 2 --report-pdf alone.pdf
grep -qxF "pikuno: 印刷と書き出しの部品（pikuno-handon.so）が見つかりません。" "$work/err" ||
    fail "without the module: $(cat "$work/err")"
[ -e "$work/alone.pdf" ] && fail "without the module, alone.pdf was written"

# No FOLDER: the one the program shows, here the program folder, with the module beside the program.
cp "$(dirname "$pikuno")/pikuno-handon.so" "$work/program/"
(cd "$work" && exec timeout 60 "$work/program/pikuno" --report-pdf default.pdf) >"$work/out" 2>"$work/err" ||
    fail "no FOLDER: $(cat "$work/err")"
grep -qx "default.pdf: 1 ページ、1 人（記録のある人 1 人）、期間 2024/03/01 〜 2024/03/01、$work/program/" "$work/out" ||
    fail "no FOLDER: $(cat "$work/out")"
page "$work/default.pdf" 1 | grep -qF '12-5' || fail "no FOLDER: $(page "$work/default.pdf" 1)"

# The period: days named, either end left open, or a period by its name on a day fixed by faketime.
periods=(
    "--from 2024-03-04 --to 2024-03-31|3 人（記録のある人 2 人）、期間 2024/03/04 〜 2024/03/31"
    "--to 2024/03/03|3 人（記録のある人 1 人）、期間 2024/03/02 〜 2024/03/03"
    "--from 2024-03-05|3 人（記録のある人 1 人）、期間 2024/03/05 〜 2024/03/05"
    "--period all|3 人（記録のある人 2 人）、期間 2024/03/02 〜 2024/03/05"
)
for case in "${periods[@]}"; do
    IFS='|' read -r options said <<<"$case"
    # shellcheck disable=SC2086 # the options are words
    run 0 --report-pdf period.pdf $options "$class"
    [ "$(cat "$work/out")" = "period.pdf: 4 ページ、$said、$class" ] || fail "$options: $(cat "$work/out")"
done
(cd "$work" && exec timeout 60 faketime '2024-03-20 12:00:00' "$pikuno" --report-pdf month.pdf --period this-month \
    "$class") >"$work/out" 2>"$work/err" || fail "--period this-month: $(cat "$work/err")"
grep -qF "期間 2024/03/01 〜 2024/03/31" "$work/out" || fail "--period this-month: $(cat "$work/out")"
page "$work/month.pdf" 2 | grep -qF '期間：2024/03/01 〜 2024/03/31' || fail "this month's page: $(page "$work/month.pdf" 2)"
(cd "$work" && exec timeout 60 faketime '2024-03-20 12:00:00' "$pikuno" --report-pdf week.pdf --period this-week \
    "$class") >"$work/out" 2>"$work/err" || fail "--period this-week: $(cat "$work/err")"
grep -qF "3 人（記録のある人 0 人）、期間 2024/03/18 〜 2024/03/24" "$work/out" || fail "--period this-week: $(cat "$work/out")"
for wrong in "--period yesterday|--period takes this-week, this-month or all: yesterday" \
    "--from 2024-02-30|--from takes a day as 2024-03-01: 2024-02-30" \
    "--period all --from 2024-03-01|--period goes without --from and --to"; do
    IFS='|' read -r options said <<<"$wrong"
    # shellcheck disable=SC2086 # the options are words
    run 2 --report-pdf period.pdf $options "$class"
    grep -qF "pikuno: $said" "$work/err" || fail "$options: $(cat "$work/err")"
done
run 2 --check x.csv --from 2024-03-01
grep -qF "pikuno: --from, --to and --period go with --report-pdf or --export-xlsx" "$work/err" ||
    fail "--from with --check: $(cat "$work/err")"

# A class list that is there but cannot be read (a folder at its name): no report of the folders
# alone, but exit 2 and why.
cp -r "$class" "$work/1年4組"
rm "$work/1年4組/名簿.txt"
mkdir "$work/1年4組/名簿.txt"
run 2 --report-pdf broken.pdf "$work/1年4組"
[ "$(cat "$work/err")" = "pikuno: $work/1年4組/名簿.txt を読めません（ファイルではなくフォルダーです）" ] ||
    fail "a class list that is a folder: $(cat "$work/err")"
[ -e "$work/broken.pdf" ] && fail "a report was written without the class list"
rm -r "$work/1年4組"

# A folder that cannot be read, a place that cannot be written: exit 2, why, and OUT as it was.
cp "$work/class.pdf" "$work/good.pdf"
before=$(ls "$work")
run 2 --report-pdf good.pdf "$work/nowhere"
[ "$(cat "$work/err")" = "pikuno: 記録のフォルダー $work/nowhere を読めません（フォルダーが見つかりません）" ] ||
    fail "a missing folder: $(cat "$work/err")"
run 2 --report-pdf good.pdf "$class/名簿.txt"
[ "$(cat "$work/err")" = "pikuno: 記録のフォルダー $class/名簿.txt を読めません（フォルダーではありません）" ] ||
    fail "a file as the folder: $(cat "$work/err")"
run 2 --report-pdf nowhere/out.pdf "$class"
grep -qF "pikuno: nowhere/out.pdf に書き出せません（" "$work/err" || fail "a missing folder for OUT: $(cat "$work/err")"
run 2 --report-pdf good.pdf/out.pdf "$class"
# The disk full part-way (a limit on the size of a file, which holds for root too).
rc=0
(cd "$work" && trap '' XFSZ && ulimit -f 16 && exec timeout 60 "$pikuno" --report-pdf good.pdf "$class") \
    >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 2 ] && grep -qF "pikuno: good.pdf に書き出せません（" "$work/err" || fail "a full disk: exit $rc: $(cat "$work/err")"
cmp -s "$work/class.pdf" "$work/good.pdf" || fail "a failed write changed OUT"
[ "$(ls "$work")" = "$before" ] || fail "a failed write left: $(diff <(echo "$before") <(ls "$work"))"

# What does not go with it.
run 2 --report-pdf a.pdf "$class" "$work/けっか"
grep -qF 'pikuno: --report-pdf takes one folder' "$work/err" || fail "two folders: $(cat "$work/err")"
run 2 --report-pdf a.pdf --check x.csv
grep -qF 'pikuno: --report-pdf goes without --check' "$work/err" || fail "with --check: $(cat "$work/err")"
run 2 --report-pdf
grep -qF "pikuno: Missing value after '--report-pdf'" "$work/err" || fail "no OUT: $(cat "$work/err")"

passed "report pdf"
