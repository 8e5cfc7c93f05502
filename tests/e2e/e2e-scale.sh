#!/usr/bin/env bash
# The real pikuno on X11 with a window manager, on screens of more pixels: scaled by 1.5 and by 2
# (QT_SCALE_FACTOR), and at 192 dots per inch (Xft.dpi). The window manager counts its frame in the
# screen's pixels, the program lays out in logical ones: the main window comes up at its outer size of
# 640×460 logical pixels with the client area that 標準 gives it again, and the about box shows the
# picture of the icon drawn for the screen's pixels, not a smaller one stretched.
#
# PIKUNO_SHOTS=FOLDER keeps pictures of the screen.
source "$(dirname "$0")/lib.sh"
program=$1
icons=$2 # the icon's pictures, one folder a size ("64x64/pikuno.png")

e2e_setup
mkdir -p "$work/app"
cp "$program" "$work/app/pikuno"

client_size() {
    xdotool getwindowgeometry --shell "$main" | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w "x" h }'
}

# Whether the main window's outer size, in the screen's pixels, is WIDTH×HEIGHT logical pixels at
# the factor, give or take what rounding each side of the frame and the size to whole pixels makes.
outer_is() {  # width, height, factor
    local size l r t b
    size=$(client_size)
    read -r l r t b <<<"$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    [ -n "$b" ] || return 1
    awk -v w=$((${size%x*} + l + r)) -v h=$((${size#*x} + t + b)) -v W="$1" -v H="$2" -v f="$3" 'BEGIN {
        slack = int(f + 0.999) + 1; dw = w - W * f; dh = h - H * f
        exit !(dw <= slack && -dw <= slack && dh <= slack && -dh <= slack) }'
}

layout_lines() { grep -c "Mainform: client" "$work/pikuno.log"; }

# The icon in the about box against its 64-pixel picture laid on the box's own background: the
# pixels that differ by more than a little, of 4096.
icon_differs() {
    local about=$1 left top shot="$work/about.png"
    read -r left top <<<"$(xwininfo -id "$about" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')"
    /usr/bin/import -window root "$shot"
    # The icon stands at 24,24 of the box's client area (its panel at 8,8, the icon at 16,16 in it).
    local x=$((left + 48)) y=$((top + 48)) background
    /usr/bin/convert "$shot" -crop 64x64+$x+$y +repage "$work/icon-shown.png"
    background=$(/usr/bin/convert "$shot" -format "%[pixel:p{$((x - 4)),$((y - 4))}]" info:)
    /usr/bin/convert -size 64x64 "xc:$background" "$icons/64x64/pikuno.png" -composite "$work/icon-sharp.png"
    /usr/bin/compare -metric AE -fuzz 8% "$work/icon-shown.png" "$work/icon-sharp.png" null: 2>&1 || true
}

scale_case() {  # name, factor, environment...
    local name=$1 factor=$2 at_start after lines
    shift 2
    echo "-- $name"
    (cd "$work/app" && exec env QT_LOGGING_RULES="pikuno.layout.info=true" "$@" ./pikuno) >"$work/pikuno.log" 2>&1 &
    app=$!
    pids+=($app)
    main=$(window 'すうゆうちょう') || fail "$name: no main window"
    [ -n "$main" ] || fail "$name: no main window"
    # The window may be framed a moment after it maps: wait for the size, never a fixed time.
    wait_for "$name: the outer size at start is not 640x460 logical pixels ($(client_size) inside)" \
        outer_is 640 460 "$factor"
    at_start=$(client_size)
    lines=$(layout_lines)
    menu s d
    xdotool key m
    wait_for "$name: 標準 did not set the size" gives $((lines + 1)) layout_lines
    wait_for "$name: the outer size after 標準 is not 640x460 logical pixels" outer_is 640 460 "$factor"
    after=$(client_size)
    echo "client area: $at_start at start, $after after 標準"
    [ "$at_start" = "$after" ] || fail "$name: the client area is $at_start at start and $after after 標準"

    if [ "$factor" = 2 ]; then
        local about differs
        menu h a
        about=$(window 'バージョン情報') || fail "$name: no about box"
        differs=$(icon_differs "$about")
        echo "the about box's icon: $differs of 4096 pixels differ from its 64-pixel picture"
        [ "$differs" -le 100 ] || fail "$name: the about box's icon is not its 64-pixel picture ($differs pixels differ)"
        [ -n "${PIKUNO_SHOTS:-}" ] && mkdir -p "$PIKUNO_SHOTS" && cp "$work/about.png" "$PIKUNO_SHOTS/x11-$name.png"
    fi
    kill "$app"
    wait "$app" 2>/dev/null || true
}

scale_case "scale-1.5" 1.5 QT_SCALE_FACTOR=1.5
scale_case "scale-2" 2 QT_SCALE_FACTOR=2
# Qt takes the scale from the desktop's font resolution as GNOME and KDE set it.
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
scale_case "dpi-192" 2
echo "e2e scale: 3 passed, 0 failed"
