#!/usr/bin/env bash
# The problem-file dialog of the real pikuno on X11, under a desktop whose platform theme draws
# each file's icon from its type: it lists a file whose read would never return without opening it.
# Such a file (kmsg, no extension: only its contents could tell its type) holds up whoever opens it
# through a write lease, as /proc/kmsg holds up whoever reads it; the holder notes an open that waits
# and lets it through, so that a fault fails the test instead of hanging it.
# Exit code 77 (skipped) where the file system takes no lease.
source "$(dirname "$0")/lib.sh"
e2e_setup
mkdir -p "$work/app"
cp "$1" "$work/app/pikuno"
problem_file "$work/app/足し算.csv" 1,+,1
python3 - "$work/app/kmsg" "$work/opened" <<'EOF' &
import fcntl, os, signal, sys, time

signal.signal(signal.SIGIO, signal.SIG_IGN)  # the kernel tells the lease holder of every open
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT | os.O_TRUNC, 0o644)
os.write(fd, b"kernel: a line that never ends\n")
try:
    fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)
except OSError:
    sys.exit()
open(sys.argv[2] + ".held", "w").close()
while fcntl.fcntl(fd, fcntl.F_GETLEASE) == fcntl.F_WRLCK:
    time.sleep(0.002)
open(sys.argv[2], "w").close()
fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
EOF
pids+=($!)
wait_for "the lease holder does not start" test -e "$work/opened.held" -o ! -e "/proc/${pids[-1]}"
if [ ! -e "$work/opened.held" ]; then
    echo "e2e file dialog: skipped, no lease on a file in $work"
    exit 77
fi

# GNOME's platform theme, which Qt has built in, takes a file's icon from its MIME type.
export XDG_CURRENT_DESKTOP=GNOME
e2e_start "$work/app"
xdotool windowactivate --sync "$main"
xdotool key --window "$main" alt+f
sleep 0.3
xdotool key r
window '(開く|Open)' >/dev/null || fail "no problem-file dialog"
# Every file the folder holds is typed in one go: once one is listed, kmsg has been looked at too.
wait_for "the dialog does not list 足し算.csv: $(rows '開く' | tr '\n' ' ')" \
    sh -c "'$e2e_dir/atspi.py' rows '開く' | grep -q '^足し算.csv|'"
[ ! -e "$work/opened" ] || fail "the dialog opened kmsg to tell its type: a file whose read never returns would hang it"
xdotool key Escape
wait_for "the problem-file dialog stays open" gone '開く'
echo "e2e file dialog: 1 passed, 0 failed"
