#!/usr/bin/env bash
# The real pikuno on Weston, a Wayland compositor, nested in Xvfb through Weston's X11 backend so
# that xdotool's pointer reaches it: once as an X11 program through Xwayland, once as a Wayland one.
# Under each, the main window's client area holds every key and button, a run is answered by clicks,
# and the results window stays above the main window when the main window is clicked (Weston has no
# "stay on top"; only a transient window stays above its parent). Weston's own scene graph says where
# each window is and which is on top. Skipped (77) only where Weston cannot start.
#
# PIKUNO_SHOTS=FOLDER keeps pictures of the screen along the way.
source "$(dirname "$0")/lib.sh"
program=$1

# What the designed layout needs at 96 dpi: the keys and buttons with the layout's margin right and
# below, the menu bar (19) and the status bar (19).
need_width=624
need_height=427

skip() {
    echo "SKIP: $*"
    [ -s "$work/weston.log" ] && sed 's/^/weston: /' "$work/weston.log"
    exit 77
}

shot() {  # name
    [ -n "${PIKUNO_SHOTS:-}" ] || return 0
    mkdir -p "$PIKUNO_SHOTS"
    DISPLAY=$screen /usr/bin/import -window root "$PIKUNO_SHOTS/$1.png" 2>/dev/null || true
}

weston_setup() {
    e2e_display
    command -v weston >/dev/null || skip "Weston is not installed"
    # The display is Weston's; the program gets Xwayland's or none.
    screen=$DISPLAY
    unset DISPLAY
    export WAYLAND_DISPLAY=pikuno-e2e
    DISPLAY=$screen weston --backend=x11-backend.so --use-pixman --xwayland --debug --no-config --idle-time=0 \
        --width=1200 --height=900 --socket="$WAYLAND_DISPLAY" >"$work/weston.log" 2>&1 &
    local weston=$!
    pids+=($weston)
    # Ready once its shell shows the panel; Xwayland starts when the first X11 program connects.
    for _ in $(seq 100); do
        kill -0 "$weston" 2>/dev/null || skip "Weston does not start"
        weston-debug scene-graph 2>/dev/null | grep -q 'panel for output' && break
        sleep 0.1
    done
    weston-debug scene-graph 2>/dev/null | grep -q 'panel for output' || skip "Weston does not start in 10 s"
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
    [ -n "$xwayland" ] || fail "Weston offers no Xwayland"
    # Weston takes the pointer once it has come into its window.
    DISPLAY=$screen xdotool mousemove 1270 1010 sleep 0.2 mousemove 1190 890
}

# The program's windows on screen, topmost first, one a line: the title, a tab, then the window's
# rectangle on screen (left top right bottom) with its frame, then the opaque part that the program
# draws (Qt's client area on Wayland).
views() {
    weston-debug scene-graph 2>/dev/null | awk '
        /^\tView [0-9]+ .*top-level window '\''/ {
            title = $0
            sub(/.*top-level window '\''/, "", title)
            sub(/'\''.*/, "", title)
            want = 1
            next
        }
        want && /position: / {
            gsub(/[(),]/, " ")
            place = $2 " " $3 " " $5 " " $6
        }
        want && /\[opaque: / {
            gsub(/[(),\]]/, " ")
            print title "\t" place " " $2 " " $3 " " $5 " " $6
            want = 0
        }
        want && /\[(fully|not) opaque\]/ {
            print title "\t" place " " place
            want = 0
        }'
}
has_view() { views | cut -f1 | grep -qxF -- "$1"; }
view_of() { views | awk -F'\t' -v t="$1" '$1 == t { print $2; exit }'; }
# The titles of the program's windows, topmost first, on one line.
stacking() { views | cut -f1 | paste -sd'|'; }

click_at() {  # x, y on the screen
    DISPLAY=$screen xdotool mousemove "$1" "$2" click 1
}

# The main window's client area on the screen: left top width height. Xwayland knows it; on
# Wayland, it is the part of the window that Qt draws opaque.
client_area() {
    if [ "$platform" = x11 ]; then
        DISPLAY=$xwayland xwininfo -id "$main" | awk '
            /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
    else
        local x1 y1 x2 y2
        read -r _ _ _ _ x1 y1 x2 y2 <<<"$(views | awk -F'\t' '$1 ~ /^すうゆうちょう/ { print $2; exit }')"
        echo "$x1 $y1 $((x2 - x1)) $((y2 - y1))"
    fi
}
client_size() { client_area | awk '{ print $3 "x" $4 }'; }

# How many menus of the program are open. Xwayland knows what is mapped (Weston keeps showing a
# closed X11 menu for a while); on Wayland a menu is a popup surface.
popups() {
    if [ "$platform" = x11 ]; then
        DISPLAY=$xwayland xdotool search --all --onlyvisible --pid "$app" --name '^$' 2>/dev/null | wc -l
    else
        weston-debug scene-graph 2>/dev/null | grep -c 'role xdg_popup'
    fi
}
popups_at_least() { [ "$(popups)" -ge "$1" ]; }

# Presses a key until CONDITION holds, up to four times, two seconds each: a menu that has just
# appeared may not have the keyboard yet.
press_until() {  # key, what it failed to do, condition...
    local key=$1 what=$2
    shift 2
    for _ in 1 2 3 4; do
        DISPLAY=$screen xdotool key "$key"
        for _ in $(seq 20); do
            "$@" >/dev/null 2>&1 && return 0
            sleep 0.1
        done
    done
    fail "$platform: $what"
}

# Whether an X11 window's Motif hints hold neither minimise nor maximise, as a function (0x08, 0x10)
# or as a decoration (0x20, 0x40): a close box alone.
close_box_only() {
    local functions decorations
    read -r _ functions decorations _ <<<"$(DISPLAY=$xwayland xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')"
    [ -n "$decorations" ] && (((functions & 0x18) == 0 && (decorations & 0x60) == 0))
}

# Runs the program under Weston once: `x11` through Xwayland, `wayland` natively.
scenario() {
    local folder="$work/$1" left top width height x1 y1 rl rt rr rb
    platform=$1
    echo "-- $platform"
    mkdir -p "$folder"
    cp "$program" "$folder/pikuno"
    problem_file "$folder/足し算.csv" 1,+,1 3,+,4
    local env=(QT_LOGGING_RULES="pikuno.layout.info=true")
    if [ "$platform" = x11 ]; then
        env+=(DISPLAY="$xwayland" QT_QPA_PLATFORM=xcb)
    else
        env+=(QT_QPA_PLATFORM=wayland)
    fi
    (cd "$folder" && exec env "${env[@]}" ./pikuno) >"$work/pikuno.log" 2>&1 &
    app=$!
    pids+=($app)
    wait_for "no main window on $platform" has_view 'すうゆうちょう'

    # The client area, as the windowing system has it.
    if [ "$platform" = x11 ]; then
        main=$(DISPLAY=$xwayland window 'すうゆうちょう') || fail "no main window on Xwayland"
    fi
    read -r left top width height <<<"$(client_area)"
    echo "main window's client area: ${width}x${height} at $left,$top"
    shot "weston-$platform-start"
    [ "$width" -ge "$need_width" ] && [ "$height" -ge "$need_height" ] \
        || fail "$platform: the client area ${width}x${height} cuts keys (the layout needs ${need_width}x${need_height})"
    # Weston tells no frame, and on Wayland the frame is the compositor's: nothing is taken off.
    [ "${width}x${height}" = 640x460 ] || fail "$platform: the client area is ${width}x${height}, not 640x460"
    grep -q "Mainform: client 640x460 for the outer size 640x460" "$work/pikuno.log" \
        || fail "$platform: the log does not say how the size was chosen"

    # 標準 through the menu's access keys keeps that size.
    click_at $((left + 40)) $((top + 19 + 130))
    DISPLAY=$screen xdotool key alt+s
    wait_for "$platform: alt+s opens no menu" popups_at_least 1
    press_until d "d opens no submenu" popups_at_least 2
    press_until m "標準 does not set the size" gives 2 grep -c "Mainform: client" "$work/pikuno.log"
    [ "$(client_size)" = 640x460 ] || fail "$platform: after 標準 the client area is $(client_size), not 640x460"

    # A run answered by clicks: Start, then 2 and 7 (the menu bar is 19 pixels high).
    local start_x=$((left + 16 + 76)) start_y=$((top + 19 + 312 + 32))
    click_at "$start_x" "$start_y"
    wait_for "$platform: Start does not start" has_view 'すうゆうちょう－　1もんめ'
    click_at $((left + 448 + 40)) $((top + 19 + 8 + 42))
    wait_for "$platform: key 2 does not answer" has_view 'すうゆうちょう－　2もんめ'
    click_at $((left + 352 + 40)) $((top + 19 + 200 + 42))
    wait_for "$platform: no results window after the run" has_view 'けっかひょうじ'
    files=("$folder"/kekka*.csv)
    [ -f "${files[0]}" ] || fail "$platform: no results file"
    if [ "$platform" = x11 ]; then
        local results
        results=$(DISPLAY=$xwayland window 'けっかひょうじ') || fail "no results window on Xwayland"
        DISPLAY=$xwayland xprop -id "$results" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$main")\$" \
            || fail "the results window is not transient for the main window"
        # Both ask for a close box alone, and the results window for one size: no maximise button.
        close_box_only "$main" || fail "the main window asks for more than a close box"
        close_box_only "$results" || fail "the results window asks for more than a close box"
        DISPLAY=$xwayland xprop -id "$results" WM_NORMAL_HINTS | grep -q 'maximum size: 400 by 356' \
            || fail "the results window is not of one size: $(DISPLAY=$xwayland xprop -id "$results" WM_NORMAL_HINTS)"
    fi

    # The main window clicked where the results window does not cover it, where the click shows that
    # it arrived: on Start, which starts the next run, or on a menu of the menu bar. The results
    # window stays on top.
    read -r rl rt rr rb _ <<<"$(view_of 'けっかひょうじ')"
    covered() { [ "$1" -ge "$rl" ] && [ "$1" -le "$rr" ] && [ "$2" -ge "$rt" ] && [ "$2" -le "$rb" ]; }
    local menu_x
    if ! covered "$start_x" "$start_y"; then
        click_at "$start_x" "$start_y"
        wait_for "$platform: Start does not start the next run" has_view 'すうゆうちょう－　1もんめ'
    else
        for menu_x in 30 90 145 0; do
            covered $((left + menu_x)) $((top + 9)) || break
        done
        [ "$menu_x" -gt 0 ] || fail "$platform: the results window covers Start and the menu bar: nowhere to click"
        wait_for "$platform: a menu is left open" gives 0 popups
        click_at $((left + menu_x)) $((top + 9))
        wait_for "$platform: the menu bar does not open a menu" popups_at_least 1
        click_at $((left + menu_x)) $((top + 9)) # a second click closes it
        wait_for "$platform: the menu does not close" gives 0 popups
    fi
    shot "weston-$platform-results-above"
    local title
    title=$(views | awk -F'\t' '$1 ~ /^すうゆうちょう/ { print $1 }')
    wait_for "$platform: the results window fell behind the main window ($(stacking))" \
        gives "けっかひょうじ|$title" stacking
    # And it takes the next click: とじる closes it.
    read -r _ _ _ _ x1 y1 _ _ <<<"$(view_of 'けっかひょうじ')"
    [ "$platform" = x11 ] && eval "$(DISPLAY=$xwayland xwininfo -id "$results" | awk '
            /Absolute upper-left X/ { print "x1=" $4 } /Absolute upper-left Y/ { print "y1=" $4 }')"
    click_at $((x1 + 136 + 64)) $((y1 + 320 + 12))
    wait_for "$platform: とじる did not close the results window ($(stacking))" gives "$title" stacking

    kill "$app"
    wait "$app" 2>/dev/null || true
    wait_for "$platform: the program's windows stay on screen" gives '' stacking
}

weston_setup
scenario x11
scenario wayland
echo "e2e weston: 2 passed, 0 failed"
