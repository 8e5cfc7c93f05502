# Sourced by the tests of pikuno's command line, which run with no display at all. Needs $pikuno;
# makes $work (removed at exit, after the program $app when one is set), with a runtime folder and
# an empty program/.
#   run CODE ARGS...  runs $pikuno ARGS in the folder $run_in ($work unless set): standard output in
#                     $work/out, standard error in $work/err; a failure unless it ends with CODE
#   fail WHAT         says what failed; the test goes on, and ends with 1 at `passed`
#   passed NAME       ends the test: 1 after a failure, else 0 with a line that NAME passed
#   cp932             standard input in code page 932 on standard output
#   results FILE ROW...  a results file as the program writes it, of rows as "7+5 × 3.0"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_LOGGING_RULES
work=$(mktemp -d /tmp/pikuno-command-line-XXXXXX)
mkdir -m 700 "$work/xdg" "$work/program"
export XDG_RUNTIME_DIR=$work/xdg
app=
trap '[ -z "$app" ] || kill "$app" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
run() {
    local code=$1 rc=0
    shift
    (cd "${run_in:-$work}" && exec timeout 20 "$pikuno" "$@") >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" -eq "$code" ] || fail "pikuno $*: exit $rc, not $code: $(cat "$work/err")"
}
passed() {
    [ "$failed" -eq 0 ] || exit 1
    echo "$1: 1 passed, 0 failed"
}
cp932() { iconv -f UTF-8 -t CP932; }
results() {
    local file=$1 i=1 problem mark seconds
    shift
    {
        printf '回数,問題,答え,結果,時間\r\n'
        for row in "$@"; do
            read -r problem mark seconds <<<"$row"
            printf '%s,%s,%s,%s,%s\r\n' "$i" "$problem" "$((problem))" "$mark" "$seconds"
            i=$((i + 1))
        done
    } | cp932 >"$file"
    # Made at the time its name says, long ago: a file modified moments ago may still be being written.
    local stamp
    stamp=$(basename "$file" | sed -n 's/^kekka\([0-9]\{8\}\)\([0-9]\{4\}\)\([0-9]\{2\}\).*/\1\2.\3/p')
    [ -z "$stamp" ] || touch -t "$stamp" "$file"
}
