#!/usr/bin/env bash
# pikuno --check on the fixtures, with no display at all: the report on standard output, in UTF-8,
# and the exit code (0 every non-empty line is a problem, 1 lines are skipped or the file has no
# problem at all, 2 a file cannot be read, the worst over the files).
set -euo pipefail
pikuno=$1
cd "$(dirname "$0")/fixtures"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
check() {  # expected exit code, expected output file or "-", files...
    local code=$1 expected=$2 out rc=0
    shift 2
    out=$("$pikuno" --check "$@" 2>&1) || rc=$?
    [ "$rc" -eq "$code" ] || fail "--check $*: exit $rc, not $code"
    if [ "$expected" != - ] && [ "$out" != "$(cat "$expected")" ]; then
        fail "--check $*:"$'\n'"$(diff <(echo "$out") "$expected")"
    fi
}
check 0 good.txt good.csv
check 1 mistakes.txt mistakes.csv
check 1 saved-elsewhere.txt saved-elsewhere.csv
check 1 - good.csv mistakes.csv
check 2 - missing.csv good.csv
# A file without a problem passes no check: Start refuses it, and the report says so.
check 1 blank-lines.txt blank-lines.csv
check 1 - good.csv blank-lines.csv
# Several files: each report in turn, a blank line between them.
out=$("$pikuno" --check good.csv mistakes.csv missing.csv) && fail "exit 0 with a missing file"
[ "$out" = "$(cat good.txt; echo; cat mistakes.txt; echo; printf 'ファイル: missing.csv\n読み込めません: ファイルが見つかりません')" ] ||
    fail "three files: $out"
# More than 500 problems: the lines after the 500th are never read, and say so.
work=$(mktemp -d /tmp/pikuno-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 520); do printf '1,+,1\r\n'; done >"$work/many.csv"
out=$("$pikuno" --check "$work/many.csv") && fail "exit 0 for 520 problems"
[ "$(tail -n 1 <<<"$out")" = "問題 500 問 / 読み飛ばし 20 行" ] || fail "520 problems: $(tail -n 1 <<<"$out")"
grep -qxF $'501\t×\t1,+,1\t500 問を超えた後の行は読みません' <<<"$out" || fail "line 501: $(sed -n 502p <<<"$out")"
# An empty file: no line at all, and no problem.
: >"$work/empty.csv"
out=$("$pikuno" --check "$work/empty.csv") && fail "exit 0 for an empty file"
[ "$out" = "ファイル: $work/empty.csv"$'\n'"問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません" ] ||
    fail "empty file: $out"
# Without a file, a word on what is missing; without --check, the program wants its display as before.
check 2 -
"$pikuno" 2>"$work/err" && fail "started without a display"
grep -q "no display" "$work/err" || fail "without a display: $(cat "$work/err")"
[ "$failed" -eq 0 ] || exit 1
echo "check command: 1 passed, 0 failed"
