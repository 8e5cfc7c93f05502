#!/usr/bin/env bash
# A class folder on sshfs that stalls (sshfs stopped: the file server no longer answers) and goes
# away (sshfs killed), under the windows, offscreen (tst_stall.cpp says what is checked). Skipped
# (77) where nothing can be mounted: no /dev/fuse, no sshd or no sshfs.
#
#   stall.sh SHARE_TOOL STALL_TEST
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"
start_sshd
mkdir "$work/a"
mount_sshfs "$work/a" ""

# Mounts the share again once the test has killed sshfs, as the teacher's machine would when the
# server is back, the new sshfs's pid where the test looks for it.
remount="fusermount3 -uz '$work/a' 2>/dev/null; $(cat "$work/sshfs.a.command") 2>>'$work/sshfs.a.log' &
echo \$! >'$work/sshfs.a.pid'
for _ in \$(seq 200); do mountpoint -q '$work/a' && exit 0; sleep 0.05; done
exit 1"

mkdir "$work/xdg" && chmod 700 "$work/xdg"
STALL_MOUNT=$work/a STALL_SERVER=$work/share STALL_PID=$work/sshfs.a.pid STALL_REMOUNT=$remount \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/xdg "$2" || fail "the windows do not hold on a share that stalls or goes away"
