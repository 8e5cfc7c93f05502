#!/usr/bin/env bash
# The built pikuno.chm is a compiled help file (ITSF) whose pages, taken out again, are exactly the
# pages it was compiled from, and the same pages stand in help/ beside it, in UTF-8, for the browser,
# with the pictures of the windows that the pages show.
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
for page in index.html answer.html problems.html options.html results.html desk.html class.html practice.html toc.hhc; do
    [ -f "$out/$page" ] || fail "$page is missing from the help file"
    cmp -s "$out/$page" "$pages/$page" || fail "$page differs from its source"
done
# The pages for the browser are the same pages in UTF-8, and declare UTF-8.
for page in index.html answer.html problems.html options.html results.html desk.html class.html practice.html; do
    copy=$(dirname "$chm")/help/$page
    grep -q 'charset=UTF-8"' "$copy" || fail "help/$page does not declare UTF-8: $(grep -i charset "$copy")"
    cmp -s <(iconv -f CP932 -t UTF-8 "$out/$page" | sed 's/charset=Shift_JIS"/charset=UTF-8"/') "$copy" ||
        fail "help/$page beside the help file is not its page in UTF-8"
done
iconv -f CP932 -t UTF-8 "$out/problems.html" | grep -q '3,+,4' || fail "problems.html lacks the examples"
# The pictures of the windows: each one a page shows is in the help file and beside it, a PNG made
# while building (its source is the program, not the tree), and each one the help file holds is
# shown by a page.
shown=$(cat "$pages"/*.html | grep -oE '<img src="[^"]+"' | sed 's/<img src="//; s/"$//' | sort -u)
[ -n "$shown" ] || fail "no page shows a window"
for picture in $shown; do
    [ -f "$out/$picture" ] || fail "$picture is missing from the help file"
    [ "$(head -c 4 "$out/$picture" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "$picture is not a PNG"
    cmp -s "$out/$picture" "$(dirname "$chm")/help/$picture" || fail "help/$picture differs from the help file's"
    git -C "$(dirname "$0")" ls-files --error-unmatch "../../data/help/$picture" >/dev/null 2>&1 &&
        fail "$picture is kept in the tree, where it would go stale"
done
for picture in $(sed -n 's/^\([^ ]*\.png\)$/\1/p' "$pages/pikuno.hhp"); do
    grep -qx "$picture" <<<"$shown" || fail "no page shows $picture"
done
echo "help file: 1 passed, 0 failed"
