#!/usr/bin/env bash
# A program folder that the user may not write: at the end of a run the results file cannot be
# created, the error box says so, and then the results window lists this run's rows all the same;
# the next run goes the same way. As root (where permissions do not stop a write) the scenario runs
# itself again as the user nobody.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${E2E_READONLY_APP:-}" ]; then
    app_dir=$(mktemp -d /tmp/pikuno-readonly-XXXXXX)
    trap 'rm -rf "$app_dir"' EXIT
    cp "$1" "$app_dir/pikuno"
    printf '1,+,1\r\n2,+,2\r\n' >"$app_dir/足し算.csv"
    chmod 755 "$app_dir"
    if [ "$(id -u)" -eq 0 ]; then
        E2E_READONLY_APP=$app_dir setpriv --reuid=65534 --regid=65534 --clear-groups -- bash "$here/e2e-readonly.sh"
    else
        chmod 555 "$app_dir"
        E2E_READONLY_APP=$app_dir bash "$here/e2e-readonly.sh"
        chmod 755 "$app_dir"
    fi
    exit
fi

source "$here/lib.sh"
e2e_setup
app_dir=$E2E_READONLY_APP
touch "$app_dir/probe" 2>/dev/null && fail "the program folder can be written"
e2e_start "$app_dir"

finish_with_error() {  # the error box of the results file, then the results window
    local box
    box=$(window '数遊帳') || fail "no error box"
    [ -n "$box" ] || fail "no error box"
    has_text '数遊帳' 'File access denied.' || fail "error text: $(texts '数遊帳')"
    wait_for "the error box does not have the keyboard" gives "$box" active
    xdotool key Return
    window 'けっかひょうじ' >/dev/null || fail "no results window after the error box"
}

start_button
key 1 0  # 2
key 0 1  # 4
finish_with_error
listed=$("$e2e_dir/atspi.py" wait-rows 'けっかひょうじ' 2 | sed -E 's/\|[0-9]+\.[0-9]$/|T/')
[ "$listed" = $'1|1+1|2|○|T\n2|2+2|4|○|T' ] || fail "first run's rows: $listed"

# Return closes the results window (とじる has the keyboard), once the results have shown for a
# moment; the next run: one answer, then Stop.
results=$(window 'けっかひょうじ')
wait_for "the results window does not have the keyboard" gives "$results" active
# The moment (TKekkaForm::kCloseMomentMs, 1.5 s) runs on the program's own clock from the showing,
# which came before the window had the keyboard; a key pressed again meanwhile would go to the main
# window once this one closes.
sleep 1.6
xdotool key Return
wait_for "the results window stays open" gone 'けっかひょうじ'
start_button
window 'すうゆうちょう－　1もんめ' >/dev/null || fail "the next run did not start"
key 1 0  # 2
stop_button
finish_with_error
listed=$("$e2e_dir/atspi.py" wait-rows 'けっかひょうじ' 1 | sed -E 's/\|[0-9]+\.[0-9]$/|T/')
[ "$listed" = '1|1+1|2|○|T' ] || fail "second run's rows: $listed"
[ -z "$(find "$app_dir" -name 'kekka*')" ] || fail "a results file appeared"
echo "e2e read-only folder: 1 passed, 0 failed"
