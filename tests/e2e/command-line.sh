#!/usr/bin/env bash
# pikuno's command line, with no display at all: --help and --version print on standard output and
# end with 0; what neither the program nor Qt takes ends with 2 and the usage on standard error;
# --check --quiet prints only the skipped lines and the tally; and Qt's own options reach the run
# with windows (on the offscreen platform that -platform names).
#   command-line.sh PIKUNO VERSION
set -euo pipefail
pikuno=$(realpath "$1")
version=$2
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
run_in=$fixtures
# shellcheck source=cli-lib.sh
source "$(dirname "$0")/cli-lib.sh"
usage='Usage: pikuno [options] [FILE...] [FOLDER]'

# The help and the version, on standard output only. Qt's options are taken but not listed.
for option in --help -h; do
    run 0 $option
    [ "$(head -n 1 "$work/out")" = "$usage" ] || fail "$option: $(head -n 1 "$work/out")"
    for listed in --help --version --check --quiet; do
        grep -qE -- "^  (-[a-z], )?$listed " "$work/out" || fail "$option does not list $listed: $(cat "$work/out")"
    done
    ! grep -qE -- '^  -(platform|display|style)' "$work/out" || fail "$option lists Qt's options"
    [ ! -s "$work/err" ] || fail "$option wrote on standard error: $(cat "$work/err")"
done
for option in --version -v; do
    run 0 $option
    [ "$(head -n 1 "$work/out")" = "pikuno (数遊帳) $version" ] || fail "$option: $(cat "$work/out")"
    grep -qxF 'Copyright (C) 2026 数遊帳をつくるなかま' "$work/out" || fail "$option: no copyright: $(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "$option wrote on standard error: $(cat "$work/err")"
done

# What the program does not take: why, then the usage, on standard error; exit 2.
wrong=(
    "--bogus|Unknown option 'bogus'"
    "-x|Unknown option 'x'"
    "--help --bogus|Unknown option 'bogus'"
    "--check --bogus good.csv|Unknown option 'bogus'"
    "-platform|Missing value after '-platform'"
    "--check|--check needs one or more problem files"
    "--quiet good.csv|--quiet goes with --check"
    "good.csv|files go with --check: good.csv"
)
for case in "${wrong[@]}"; do
    arguments=${case%%|*}
    # shellcheck disable=SC2086 # the arguments are words
    run 2 $arguments
    [[ "$(head -n 1 "$work/err")" == "pikuno: ${case#*|}"* ]] || fail "pikuno $arguments: $(head -n 1 "$work/err")"
    grep -qxF "$usage" "$work/err" || fail "pikuno $arguments: no usage on standard error: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "pikuno $arguments wrote on standard output: $(cat "$work/out")"
done

# --check --quiet: of each report, the file's name, the skipped lines (marked ×) and the tally; the
# same exit codes as the whole report. A file that cannot be read still says so.
quiet() { grep -E $'^(ファイル: |読み込めません|問題 [0-9]+ 問 / )|^[0-9]+\t×\t' "$@"; }
for case in good:0 mistakes:1 saved-elsewhere:1; do
    name=${case%:*}
    for options in "--check --quiet" "--quiet --check" "-q --check"; do
        # shellcheck disable=SC2086 # the options are words
        run "${case#*:}" $options "$name.csv"
        diff <(quiet "$fixtures/$name.txt") "$work/out" >"$work/diff" || fail "$options $name.csv:"$'\n'"$(cat "$work/diff")"
    done
done
run 2 --check --quiet good.csv mistakes.csv missing.csv
expected=$(quiet "$fixtures/good.txt"; echo; quiet "$fixtures/mistakes.txt"; echo; printf 'ファイル: missing.csv\n読み込めません: ファイルが見つかりません\n')
[ "$(cat "$work/out")" = "$expected" ] || fail "three files, quiet:"$'\n'"$(diff <(echo "$expected") "$work/out")"

# A file name that is not UTF-8 (足.csv in code page 932, as a Windows archive leaves it) is opened
# byte for byte.
sjis=$work/$(printf '\x91\xab').csv
cp "$fixtures/mistakes.csv" "$sjis"
run 1 --check --quiet "$sjis"
[ "$(tail -n +2 "$work/out")" = "$(quiet "$fixtures/mistakes.txt" | tail -n +2)" ] ||
    fail "a code page 932 file name: $(cat "$work/out")"

# Qt's options pass the command line: without a display they reach the display check...
run 1 -style Fusion -reverse
grep -q 'no display' "$work/err" || fail "-style without a display: $(cat "$work/err")"
# ...and with -platform naming one, the program starts: a copy of pikuno alone in a folder of its
# own, which says on the layout category (turned on here) that it runs in that folder.
cp "$pikuno" "$work/program/pikuno"
(cd "$work" && QT_LOGGING_RULES='pikuno.layout=true' \
    exec "$work/program/pikuno" -platform offscreen -style Fusion -reverse) >"$work/gui.out" 2>"$work/gui.err" &
app=$!
layout="pikuno.layout: portable layout: shipped files in $work/program/, settings in $work/program/, results in $work/program/"
for _ in $(seq 200); do
    grep -qxF "$layout" "$work/gui.err" || ! kill -0 "$app" 2>/dev/null && break
    sleep 0.1
done
grep -qxF "$layout" "$work/gui.err" || fail "-platform offscreen: $(cat "$work/gui.err")"
kill -0 "$app" 2>/dev/null || fail "-platform offscreen: the program ended: $(cat "$work/gui.err")"
kill "$app"
wait "$app" 2>/dev/null || true
app=
# What the platform in use leaves over (-display is for X11) is no option either.
run 2 -platform offscreen -display :9
grep -qxF "pikuno: not an option of this program or of Qt here: -display :9" "$work/err" ||
    fail "-display on the offscreen platform: $(cat "$work/err")"

passed "command line"
