#!/usr/bin/env bash
# Qt Test functions of the windows on a display with the accessibility bus, where Qt sends the
# accessibility events that the offscreen platform drops: qt-accessibility.sh TEST FUNCTION...
source "$(dirname "$0")/lib.sh"
e2e_setup
"$@"
