#!/usr/bin/env bash
# The built pikuno.chm is a compiled help file (ITSF) whose pages, taken out again, are exactly the
# pages it was compiled from, and the same pages stand in help/ beside it for the browser.
set -euo pipefail
chm=$1
pages=$2
out=$(mktemp -d /tmp/pikuno-help-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(head -c 4 "$chm")" = ITSF ] || fail "$chm is not a compiled help file"
extract_chmLib "$chm" "$out" >/dev/null || fail "extract_chmLib cannot read $chm"
for page in index.html answer.html problems.html options.html results.html desk.html toc.hhc; do
    [ -f "$out/$page" ] || fail "$page is missing from the help file"
    cmp -s "$out/$page" "$pages/$page" || fail "$page differs from its source"
done
for page in index.html answer.html problems.html options.html results.html desk.html; do
    cmp -s "$out/$page" "$(dirname "$chm")/help/$page" || fail "help/$page beside the help file differs from its page"
done
iconv -f CP932 -t UTF-8 "$out/problems.html" | grep -q '3,+,4' || fail "problems.html lacks the examples"
echo "help file: 1 passed, 0 failed"
