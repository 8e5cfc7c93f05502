#!/usr/bin/env bash
# A class folder shared by many machines, as a school's network share holds it: thirty runs of
# one pupil finished in the same second, the records read while they are written, and the class
# list and the settings saved again and again while other machines read them.
#
# The share is sshfs over an SSH server of the test's own on 127.0.0.1 (its keys, its configuration
# and its pid file in the test's folder), mounted three times as three machines a, b and c; the
# server's own folder is looked at too. The same scenarios run first on a local folder, for
# comparison. Skipped (77) only where nothing can be mounted: no /dev/fuse, no sshd or no sshfs.
#
#   share.sh SHARE_TOOL
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

mkdir "$work/local"
class=([server]=$work/local [a]=$work/local [b]=$work/local [c]=$work/local)
label="local ($(stat -f -c %T "$work/local"))"
scenarios "server b" "server a"

# --- the share --------------------------------------------------------------------------------

start_sshd

# Machines a and c mount as sshfs does by default; machine b keeps nothing, neither in sshfs (names,
# sizes and a folder's list for 20 s by default) nor in the kernel (names and sizes for 1 s).
class=([server]=$work/share)
for m in a b c; do
    options=
    [ $m = b ] && options=,cache=no,entry_timeout=0,attr_timeout=0
    mkdir "$work/$m"
    mount_sshfs "$work/$m" "$options"
    class[$m]=$work/$m
done
label=sshfs

# What a machine reads while another replaces a file, through sshfs (3.7.3, libfuse 3.14), whatever
# its options: now and then the new version cut at the old one's size (the kernel took the size from
# a look before the replace). The server's own file system only ever holds a whole version, unless
# the file is open on the machine that replaces it: libfuse then renames it away first
# (.fuse_hidden...), and the name is missing on the share until the second rename, for every
# machine. Neither is the program's doing; the server is held to whole versions where nothing on
# machine a holds the file open.
scenarios server ""
