# Sourced by the end-to-end scenarios: a display of their own with a window manager, a session bus
# with AT-SPI to read the texts inside the windows, and the real pikuno driven by xdotool.
#
#   e2e_display         makes $work (removed at exit) and starts a display of our own
#   e2e_setup           e2e_display, then openbox and the bus
#   e2e_start FOLDER    starts FOLDER/pikuno (working folder $work); sets $app and $main
#   window TITLE        the visible window of $app with exactly that title (waits up to 20 s)
#   wait_for WHAT CMD   runs CMD until it succeeds, up to 10 s; fails with WHAT otherwise
#   gives WANTED CMD    succeeds when CMD prints WANTED; for wait_for, which runs CMD afresh each time
#   popup_open          a popup of $app is on screen: a menu or a completion list
#   menu KEY ITEM       opens a menu of the main window by its access key and, once it is on screen,
#                       picks the item by its key
#   save_kanji_option   ticks 漢字表記 in the options dialog and saves
#   listen_announcements  records each accessible name change in $work/announced, "ROLE|NAME" a line,
#                       as a screen reader hears it; start it before the program, which asks at
#                       start-up who listens
set -euo pipefail
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pids=()

e2e_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*" >&2
    # E2E_SHOT=file.png keeps a picture of the screen at the failure.
    [ -n "${E2E_SHOT:-}" ] && /usr/bin/import -window root "$E2E_SHOT" 2>/dev/null
    [ -s "$work/pikuno.log" ] && sed 's/^/pikuno: /' "$work/pikuno.log" >&2
    exit 1
}

wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    "$@" >/dev/null || true # once more, saying what it found
    fail "$what"
}

# A value read afresh at every try of wait_for: "$(...)" in wait_for's arguments would be read once.
gives() {  # wanted, command...
    local wanted=$1 found
    shift
    found=$("$@" 2>/dev/null) || true
    [ "$found" = "$wanted" ] && return 0
    echo "found: $found" | tr '\n' ' ' >&2
    echo >&2
    return 1
}

# Makes $work (removed at exit) with a home and a runtime folder, and starts a display of our own.
e2e_display() {
    work=$(mktemp -d /tmp/pikuno-e2e-XXXXXX)
    chmod 755 "$work"
    trap e2e_cleanup EXIT
    mkdir -p "$work/xdg" "$work/home"
    chmod 700 "$work/xdg"
    # -noreset keeps the server up while clients come and go.
    exec 3> "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb does not start"
    export DISPLAY=":$(cat "$work/display")" HOME="$work/home" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/xdg"
}

e2e_setup() {
    e2e_display
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # A session bus and the accessibility bus, so that atspi.py can read the windows.
    dbus-daemon --session --fork --print-address=4 --print-pid=5 4>"$work/bus" 5>"$work/bus.pid" 2>/dev/null
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    pids+=("$(cat "$work/bus.pid")")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
    pids+=($!)
    wait_for "no window manager" xprop -root _NET_SUPPORTING_WM_CHECK
}

e2e_start() {
    (cd "$work" && exec "$1/pikuno") >"$work/pikuno.log" 2>&1 &
    app=$!
    pids+=($app)
    main=$(window 'すうゆうちょう') || fail "no main window"
    [ -n "$main" ] || fail "no main window"
}

window() {
    # Polled rather than "search --sync": a window that closes while xdotool looks at it makes that
    # search fail with BadWindow.
    local found
    for _ in $(seq 200); do
        found=$(xdotool search --all --onlyvisible --pid "$app" --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$found" ] && echo "$found" && return 0
        sleep 0.1
    done
    return 1
}

outer_size() {  # a window's size with the window manager's frame
    local WIDTH HEIGHT l r t b
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
    read -r l r t b <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    echo "$((WIDTH + l + r))x$((HEIGHT + t + b))"
}

click() {  # window, x, y in the client area below the menu bar
    xdotool mousemove --window "$1" "$2" $(($3 + 19)) click 1
}

key() {  # the centre of a key of the designed layout: column, row
    local lefts=(352 448 536) tops=(8 104 200 296)
    click "$main" $((lefts[$1] + 40)) $((tops[$2] + 42))
}

start_button() { click "$main" $((16 + 76)) $((312 + 32)); }
stop_button() { click "$main" $((184 + 76)) $((312 + 32)); }

# Qt's popups (menus, completion lists) are the program's only windows without a title.
popup_open() { test -n "$(xdotool search --all --onlyvisible --pid "$app" --name '^$' 2>/dev/null)"; }

menu() {  # menu key, item key
    xdotool windowactivate --sync "$main"
    xdotool key --window "$main" "alt+$1"
    wait_for "the menu alt+$1 did not open" popup_open
    xdotool key "$2"
}

# The options dialog through the menu's access keys: 漢字表記 ticked and saved, and the main window
# in kanji.
save_kanji_option() {
    local options
    menu s o
    options=$(window 'オプション') || fail "no options dialog"
    [ -n "$options" ] || fail "no options dialog"
    xdotool mousemove --window "$options" 20 80 click 1    # 漢字表記
    wait_for "漢字表記 is not ticked" gives ticked check_box 'オプション' '漢字表記'
    xdotool mousemove --window "$options" 100 188 click 1  # 保存
    window '数遊帳' >/dev/null || fail "notation did not switch"
}

texts() { "$e2e_dir/atspi.py" texts "$1"; }
has_label() { "$e2e_dir/atspi.py" labels "$1" | grep -xF -- "$2" >/dev/null; }  # window title, a static text in it

listen_announcements() {
    "$e2e_dir/atspi.py" announced >"$work/announced" 2>"$work/announced.log" &
    pids+=($!)
    wait_for "nobody listens to announcements" grep -qx ready "$work/announced"
}
check_box() { "$e2e_dir/atspi.py" check "$1" "$2"; }  # window title, check box text: ticked or unticked
has_text() { texts "$1" | grep -xF -- "$2" >/dev/null; }  # window title, a whole text in it
rows() { "$e2e_dir/atspi.py" rows "$@"; }  # window title, the first column's header if not the first list
row_count() { rows "$@" | wc -l; }

active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //' | xargs printf '%d\n'; }
gone() { test -z "$(xdotool search --all --onlyvisible --pid "$app" --name "^$1\$" 2>/dev/null)"; }

# The program's visible windows, one id a line; and how many.
visible_windows() { xdotool search --all --onlyvisible --pid "$app" --name '' 2>/dev/null || true; }
window_count() { visible_windows | wc -l; }

# A problem file in code page 932 with CR LF line ends, from UTF-8 lines.
problem_file() {  # path, lines...
    local path=$1
    shift
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP932 >"$path"
}
