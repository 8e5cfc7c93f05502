#!/usr/bin/env bash
# pikuno --report-pdf OUT [FOLDER] with no display at all: a class folder's report (its page, then a
# page a pupil), a results folder's one page, the folder the program would show when none is named;
# what it wrote on standard output; and exit 2 with the reason on standard error when the folder
# cannot be read, OUT cannot be written or the module that makes reports is not beside the program,
# OUT then as it was and nothing left beside it.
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
grep -qx "class.pdf: 4 ページ（3 人、$class）" "$work/out" || fail "the class: $(cat "$work/out")"
[ "$(pages "$work/class.pdf")" = 4 ] || fail "the class: $(pages "$work/class.pdf") pages"
first=$(page "$work/class.pdf" 1)
for text in 1年3組 なまえ 佐藤 鈴木 高橋 2024/03/02 2024/03/05 67% 50% 'すうじ＝'; do
    grep -qF -- "$text" <<<"$first" || fail "page 1 lacks $text: $first"
done
for n in 2:佐藤:鈴木:67% 3:鈴木:佐藤:50% 4:高橋:佐藤:'この きかんの きろくは ありません'; do
    IFS=: read -r number name other figure <<<"$n"
    text=$(page "$work/class.pdf" "$number")
    grep -qF "$name" <<<"$text" || fail "page $number is not $name's: $text"
    grep -qF "$other" <<<"$text" && fail "page $number names $other too: $text"
    grep -qF -- "$figure" <<<"$text" || fail "page $number lacks $figure: $text"
    grep -qF 'あお ○ 1かいで せいかい' <<<"$text" || fail "page $number lacks the legend: $text"
done
pdffonts "$work/class.pdf" | grep -qE '^IPAP?Gothic +CID TrueType +Identity-H +yes ' ||
    fail "the Japanese font is not embedded: $(pdffonts "$work/class.pdf")"
[ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"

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
grep -qx "default.pdf: 1 ページ（1 人、$work/program/）" "$work/out" || fail "no FOLDER: $(cat "$work/out")"
page "$work/default.pdf" 1 | grep -qF '12-5' || fail "no FOLDER: $(page "$work/default.pdf" 1)"

# A folder that cannot be read, a place that cannot be written: exit 2, why, and OUT as it was.
cp "$work/class.pdf" "$work/good.pdf"
before=$(ls "$work")
run 2 --report-pdf good.pdf "$work/nowhere"
grep -qF "pikuno: cannot read the records in $work/nowhere: " "$work/err" || fail "a missing folder: $(cat "$work/err")"
run 2 --report-pdf good.pdf "$class/名簿.txt"
grep -qF "pikuno: cannot read the records in $class/名簿.txt: " "$work/err" || fail "a file as the folder: $(cat "$work/err")"
run 2 --report-pdf nowhere/out.pdf "$class"
grep -qF "pikuno: cannot write nowhere/out.pdf: " "$work/err" || fail "a missing folder for OUT: $(cat "$work/err")"
run 2 --report-pdf good.pdf/out.pdf "$class"
# The disk full part-way (a limit on the size of a file, which holds for root too).
rc=0
(cd "$work" && trap '' XFSZ && ulimit -f 16 && exec timeout 60 "$pikuno" --report-pdf good.pdf "$class") \
    >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 2 ] && grep -qF "pikuno: cannot write good.pdf: " "$work/err" || fail "a full disk: exit $rc: $(cat "$work/err")"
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
