#!/usr/bin/env bash
# A class folder on a Windows-style SMB share, reached as a school's Linux machines reach it where
# the kernel has no SMB client: through smbnetfs, a FUSE client whose link() says EPERM, whose
# rename that replaces nothing says EINVAL, and whose exclusive create is not exclusive on the
# server. Forty rounds of two machines finishing a run of one pupil at the same moment, thirty runs
# in one second, and the class list and the settings saved while other machines read them.
#
# The server is smbd of the test's own on 127.0.0.1 on a high port, with its own smb.conf, private,
# lock, state, cache and pid folders in the test's folder, and a throwaway account in its own
# password database (the test's own user, a random password); the share is mounted through
# smbnetfs three times as machines a, b and c, each with its own configuration. Skipped (77) where
# FUSE, smbd or smbnetfs is missing, or smbd cannot run here (it wants root).
#
#   samba.sh SHARE_TOOL [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"
rounds=${2:-40}

[ -e /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
smbd=/usr/sbin/smbd
[ -x $smbd ] || { echo "SKIP: no $smbd"; exit 77; }
command -v smbnetfs >/dev/null || { echo "SKIP: no smbnetfs"; exit 77; }
command -v pdbedit >/dev/null || { echo "SKIP: no pdbedit"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "SKIP: smbd needs root"; exit 77; }

# --- the server -------------------------------------------------------------------------------

smb=$work/smb
mkdir -p "$smb"/{private,lock,state,cache,pid,ncalrpc} "$work/share"
user=$(id -un)
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
server_conf() {  # port
    cat <<EOF
[global]
  netbios name = PIKUNOTEST
  workgroup = PIKUNO
  server role = standalone server
  smb ports = $1
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  private dir = $smb/private
  lock directory = $smb/lock
  state directory = $smb/state
  cache directory = $smb/cache
  pid directory = $smb/pid
  ncalrpc dir = $smb/ncalrpc
  log file = $smb/log.smbd
  passdb backend = tdbsam:$smb/private/passdb.tdb
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  unix charset = UTF-8
  server min protocol = SMB2
[class]
  path = $work/share
  read only = no
  valid users = $user
EOF
}
listening() { grep -q ":$(printf %04X "$1") 00000000:0000 0A" /proc/net/tcp; }
port=
for _ in $(seq 10); do
    try=$((20000 + RANDOM % 40000))
    listening "$try" && continue
    server_conf "$try" >"$smb/smb.conf"
    $smbd -s "$smb/smb.conf" -F --debug-stdout >"$smb/smbd.out" 2>&1 &
    smbd_pid=$!
    stops+=("kill $smbd_pid; wait $smbd_pid")
    for _ in $(seq 100); do
        listening "$try" && { port=$try; break; }
        kill -0 "$smbd_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$port" ] && break
    kill "$smbd_pid" 2>/dev/null || true
done
[ -n "$port" ] || { echo "SKIP: smbd does not start here: $(tail -n 3 "$smb/smbd.out")"; exit 77; }
printf '%s\n%s\n' "$password" "$password" | pdbedit -s "$smb/smb.conf" -a -t -u "$user" >/dev/null

# --- the machines -----------------------------------------------------------------------------

# Each machine's smbnetfs with a home of its own (libsmbclient's configuration and caches), the
# password in its configuration (smbnetfs wants it readable by its user alone), the server named
# with its port in the path: mount/127.0.0.1:PORT/class.
class=([server]=$work/share)
for m in a b c; do
    home=$work/home.$m
    mkdir -p "$home/.smb" "$work/$m"
    printf '[global]\n  client min protocol = SMB2\n  disable netbios = yes\n' >"$home/.smb/smb.conf"
    (
        umask 077
        printf 'use_libsecret "false"\nsmb_query_browsers "false"\nauth "127.0.0.1" "%s" "%s"\n' "$user" "$password" \
            >"$home/.smb/smbnetfs.conf"
    )
    HOME=$home smbnetfs "$work/$m" -o "config=$home/.smb/smbnetfs.conf,log_file=$work/smbnetfs.$m.log" ||
        fail "smbnetfs does not mount: $(tail -n 3 "$work/smbnetfs.$m.log")"
    mounts+=("$work/$m")
    class[$m]=$work/$m/127.0.0.1:$port/class
done
wait_for 20 "machine a does not reach the share" test -d "${class[a]}"
wait_for 20 "machine b does not reach the share" test -d "${class[b]}"
label=smbnetfs
# Where another machine has just renamed a name or removed it, Samba holds it as neither there nor
# gone, smbnetfs says EIO of it, and then keeps saying so for 3 s (its cache of failures): a reader
# of the records may find a results file unreadable that moment. The runs are whole all the same,
# and the next read counts every one.
unreadable_for_a_moment=yes

# --- two machines at the same moment ----------------------------------------------------------

# ROUNDS rounds: in each, machines a and b finish a run of the same pupil (a new one each round) at
# the same moment, run 2r-1 and run 2r of the fixtures. Every round must leave two files, each one
# run's whole file, the two runs apart, and nothing else; both machines say they wrote their run.
two_at_once() {
    local r ka kb both=0 one=0 mixed=0 none=0 other=0 failed=0 pupil folder name sum k runs extra
    for ((r = 1; r <= rounds; r++)); do
        ka=$(((2 * r - 2) % 30 + 1)) kb=$(((2 * r - 1) % 30 + 1)) pupil=$r
        rm -rf "$work/run" && mkdir "$work/run" && mkfifo "$work/run/start"
        "$tool" run "${class[a]}/rounds" "$pupil" "$ka" "${class[server]}/rounds" "$work/run/ready.a" "$work/run/start" \
            >"$work/run/way.a" 2>"$work/run/err.a" &
        local pa=$!
        "$tool" run "${class[b]}/rounds" "$pupil" "$kb" "${class[server]}/rounds" "$work/run/ready.b" "$work/run/start" \
            >"$work/run/way.b" 2>"$work/run/err.b" &
        local pb=$!
        pids+=("$pa" "$pb")
        wait_for 30 "$label: the two runs are not waiting" test -e "$work/run/ready.a" -a -e "$work/run/ready.b"
        exec 7>"$work/run/start"
        wait "$pa" || { failed=$((failed + 1)) && sed 's/^/  a: /' "$work/run/err.a" >&2; }
        wait "$pb" || { failed=$((failed + 1)) && sed 's/^/  b: /' "$work/run/err.b" >&2; }
        exec 7>&-
        pids=()
        folder=${class[server]}/rounds/$pupil
        runs=() extra=0
        for name in $(ls -A "$folder"); do
            if [[ $name != kekka*.csv ]]; then
                extra=$((extra + 1)) && echo "  round $r left $name" >&2
                continue
            fi
            sum=$(md5sum <"$folder/$name" | cut -d' ' -f1)
            k=$(awk -v sum="$sum" '$1 == sum { print $2 }' "$work/expected/sums")
            runs+=("${k:-mixed}")
        done
        case " ${runs[*]} " in
        *" mixed "*) mixed=$((mixed + 1)) ;;
        " $ka $kb " | " $kb $ka ") both=$((both + 1)) ;;
        " $ka " | " $kb ") one=$((one + 1)) ;;
        "  ") none=$((none + 1)) ;;
        *) other=$((other + 1)) ;;
        esac
        [ "$extra" = 0 ] || other=$((other + 1))
    done
    echo "$label: $rounds rounds of two runs at once: both kept $both, one kept $one, a file mixing two $mixed," \
        "none $none, other $other; runs that failed $failed; ways: $(cat "$work"/run/way.* | sort | uniq -c | xargs)"
    [ "$both" = "$rounds" ] && [ "$failed" = 0 ] || fail "$label: runs lost or mixed"
}

mkdir "${class[server]}/rounds"
"$tool" save-list "${class[a]}/rounds" "${class[server]}/rounds" 1 "$work/names/0" >/dev/null
two_at_once
rm -rf "${class[server]}/rounds"
# The class list and the settings are saved on machine a while the server and machine b read them,
# then while the server and machine a itself do, the machines reading every 10 ms (a reader that
# never stops holds the file open for good, and no file server lets it be replaced then). smbnetfs
# replaces a file by removing it and renaming the new one in its place (libsmbclient), so a reader
# may find it missing for a moment; no reader ever reads a list mixed from two, and each save
# succeeds within its retry.
export SHARE_READ_PAUSE_MS=10
scenarios "" ""
