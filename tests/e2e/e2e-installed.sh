#!/usr/bin/env bash
# The program as a package installs it (cmake --install into a temporary DESTDIR, prefix /usr),
# started by a user who may not write there. The first start makes the per-user folders and copies
# the shipped problem files into the documents folder; the teacher edits one, and the next start
# keeps the edit; a whole run writes its results file beside it; the options are saved to
# ~/.config/pikuno/pikuno.ini; nothing under the prefix changes. The installed documents are where
# Debian and man look for them. As root (where permissions do not
# stop a write) the scenario runs itself again as the user nobody.
#   e2e-installed.sh BUILD_FOLDER CMAKE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${E2E_INSTALLED_ROOT:-}" ]; then
    root=$(mktemp -d /tmp/pikuno-installed-XXXXXX)
    trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
    chmod 755 "$root"
    DESTDIR=$root "$2" --install "$1" --prefix /usr >/dev/null
    if [ "$(id -u)" -eq 0 ]; then
        E2E_INSTALLED_ROOT=$root setpriv --reuid=65534 --regid=65534 --clear-groups -- bash "$here/e2e-installed.sh"
    else
        chmod -R a-w "$root"
        E2E_INSTALLED_ROOT=$root bash "$here/e2e-installed.sh"
    fi
    exit
fi

source "$here/lib.sh"
e2e_setup
root=$E2E_INSTALLED_ROOT
prefix=$root/usr
touch "$prefix/share/pikuno/probe" 2>/dev/null && fail "the prefix can be written"
for doc in share/man/man1/pikuno.1.gz share/doc/pikuno/copyright share/doc/pikuno/changelog.gz; do
    [ -s "$prefix/$doc" ] || fail "no $doc"
done
MANPATH=$prefix/share/man man -w pikuno | grep -qxF "$prefix/share/man/man1/pikuno.1.gz" || fail "man finds no pikuno(1)"
# Every name, mode, size and time under the prefix, and every file's bytes.
prefix_state() { (cd "$root" && find . -printf '%p %M %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(prefix_state)

# The folders come from the desktop's base directories: the config home by default, and a
# documents folder with a name of its own, as on a Japanese desktop.
unset XDG_CONFIG_HOME
mkdir "$HOME/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/書類"' >"$HOME/.config/user-dirs.dirs"
docs=$HOME/書類/数遊帳
settings=$HOME/.config/pikuno/pikuno.ini

quit() {  # nothing is saved at exit, so ending the process leaves the files as 終了 would
    kill "$app"
    wait_for "the program did not end" eval '! kill -0 "$app"'
}

# First start: the folders and the copies are made before the window shows. The layout category,
# turned on, names the layout and its three folders.
export QT_LOGGING_RULES='pikuno.layout=true'
e2e_start "$prefix/bin"
layout="pikuno.layout: installed layout: shipped files in $prefix/share/pikuno/, settings in $HOME/.config/pikuno/, results in $docs/"
grep -qxF "$layout" "$work/pikuno.log" || fail "layout: $(grep pikuno.layout "$work/pikuno.log")"
for name in 足し算.csv 引き算.csv; do
    cmp -s "$docs/$name" "$prefix/share/pikuno/$name" || fail "no copy of $name in $docs: $(ls -la "$docs" 2>&1)"
done
[ -d "$HOME/.config/pikuno" ] || fail "no settings folder"
has_text 'すうゆうちょう' "$docs/足し算.csv" || fail "status bar: $(texts 'すうゆうちょう')"
quit

# The teacher edits the copy; the next start keeps the edit and runs it.
problem_file "$docs/足し算.csv" 3,+,4 5,-,5
edited=$(od -An -tx1 "$docs/足し算.csv")
e2e_start "$prefix/bin"
[ "$(od -An -tx1 "$docs/足し算.csv")" = "$edited" ] || fail "the teacher's 足し算.csv was replaced"
start_button
window 'すうゆうちょう－　1もんめ' >/dev/null || fail "problem 1 not shown"
key 0 2  # 7
window 'すうゆうちょう－　2もんめ' >/dev/null || fail "problem 2 not shown"
key 0 3  # 0
window 'けっかひょうじ' >/dev/null || fail "no results window"
files=("$docs"/kekka*.csv)
[ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "results files in $docs: ${files[*]}"
expected=$(printf '回数,問題,答え,結果,時間\r\n1,3+4,7,○,T\r\n2,5-5,0,○,T\r\n' | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(sed -E 's/,[0-9]+\.[0-9]\r$/,T\r/' "${files[0]}" | od -An -tx1)
[ "$expected" = "$actual" ] || fail "results file bytes: $(od -c "${files[0]}")"

save_kanji_option
grep -q $'^kanji=1\r$' "$settings" || fail "pikuno.ini: $(cat -A "$settings" 2>&1)"
ini=$(printf 'ini=%s\r' "$docs/足し算.csv" | iconv -f UTF-8 -t CP932)
grep -qxF "$ini" "$settings" || fail "start-up file in pikuno.ini: $(cat -A "$settings")"
quit

written=$(cd "$HOME" && find . -type f ! -path './.cache/*' ! -path './.local/*' | sort)
[ "$written" = "$(printf '%s\n' ./.config/pikuno/pikuno.ini ./.config/user-dirs.dirs \
    "./書類/数遊帳/$(basename "${files[0]}")" ./書類/数遊帳/引き算.csv ./書類/数遊帳/足し算.csv | sort)" ] ||
    fail "files in the home folder: $written"
[ -z "$(find "$work" -maxdepth 1 \( -name 'kekka*' -o -name 'pikuno.ini' \))" ] || fail "a file in the working folder"

# What hands the records on comes from its module in <prefix>/lib/pikuno: the report and the workbook
# of the results folder, with no display. The run is a minute old by then: another program reads a
# file changed moments ago as still being written.
touch -d '-1 minute' "${files[0]}"
(cd "$work" && QT_QPA_PLATFORM=offscreen "$prefix/bin/pikuno" --report-pdf installed.pdf) >"$work/out" 2>&1 ||
    fail "--report-pdf: $(cat "$work/out")"
grep -qE "^installed.pdf: 1 ページ、1 人（記録のある人 1 人）、期間 [0-9/]+ 〜 [0-9/]+、$docs/$" "$work/out" || fail "--report-pdf says: $(cat "$work/out")"
(cd "$work" && "$prefix/bin/pikuno" --export-xlsx installed.xlsx) >"$work/out" 2>&1 || fail "--export-xlsx: $(cat "$work/out")"
grep -qE "^installed.xlsx: 1 人（記録のある人 1 人）、記録 1 回、問題 2 問、期間 [0-9/]+ 〜 [0-9/]+、$docs/$" "$work/out" || fail "--export-xlsx says: $(cat "$work/out")"
[ "$(prefix_state)" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(prefix_state))"
echo "e2e installed: 1 passed, 0 failed"
