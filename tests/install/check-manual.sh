#!/usr/bin/env bash
# The manual page pikuno(1) is made from the program's own --help and --version: it documents each
# option that pikuno --help lists (--check, --quiet, --export-xlsx and --practice among them) and the program's
# version, has a NAME line that whatis can read, and man formats it without a warning in a terminal
# of 80 columns and in lintian's of 120.
#   check-manual.sh PIKUNO.1.GZ PIKUNO
set -euo pipefail
page=$1
pikuno=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$page" ] || fail "no manual page at $page"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

for width in 80 120; do
    warnings=$(MANWIDTH=$width MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man at $width columns: $warnings"
done
text=$(MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | col -bx)
whatis=$(lexgrog "$page") || fail "lexgrog cannot read the NAME line: $whatis"
grep -qF '"pikuno - 小学1年生のたし算・ひき算の練習' <<<"$whatis" || fail "whatis: $whatis"

# Each option of --help, as the tag of its entry under OPTIONS.
options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text")
listed=$("$pikuno" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
for option in --check --quiet --help --version --report-pdf --export-xlsx --from --to --period --practice --facts \
    --count; do
    grep -qxF -- "$option" <<<"$listed" || fail "pikuno --help does not list $option"
done
for option in $listed; do
    # An option that takes a value is tagged with its name: --export-xlsx <OUT.xlsx>.
    grep -qE "^       (-[a-z], )?$option( <[^>]+>)?\$" <<<"$options" || fail "$option is not documented: $options"
done
version=$("$pikuno" --version | head -n 1 | awk '{print $NF}')
grep -qE "^数遊帳 $version +" <<<"$(tail -n 1 <<<"$text")" || fail "the page is not of version $version: $(tail -n 1 <<<"$text")"
echo "manual page: 1 passed, 0 failed"
