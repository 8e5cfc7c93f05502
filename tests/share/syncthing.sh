#!/usr/bin/env bash
# A class folder that two machines keep in step with a sync service instead of a share: Syncthing,
# two instances on 127.0.0.1 with homes, keys and ports of their own (no global or local
# discovery, no relays, no NAT, no usage reporting), each knowing the other's fixed device id, one
# class folder shared between them. While they are apart (each has paused the other), both
# machines finish runs of one pupil in the same second and both save the class list; after they
# meet, the records on each machine count every run, the sync service's conflict copies
# included, and the conflict copy of the class list is found and its names taken in.
#
# Skipped (77) where syncthing or curl is missing.
#
#   syncthing.sh SHARE_TOOL
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

command -v syncthing >/dev/null || { echo "SKIP: no syncthing"; exit 77; }
command -v curl >/dev/null || { echo "SKIP: no curl"; exit 77; }

free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        grep -q ":$(printf %04X "$port") " /proc/net/tcp || { echo "$port" && return; }
    done
    fail "no free port"
}

declare -A id gui listen key
for m in a b; do
    syncthing generate --home="$work/st.$m" --no-default-folder --skip-port-probing >"$work/st.$m.generate" 2>&1 ||
        fail "syncthing generate: $(tail -n 3 "$work/st.$m.generate")"
    id[$m]=$(syncthing serve --home="$work/st.$m" --device-id)
    gui[$m]=$(free_port) listen[$m]=$(free_port)
    key[$m]=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
    mkdir -p "$work/$m/class/.stfolder"
done

# Each instance's configuration: the generated one with its addresses, both devices, the class
# folder (scanned only when told), and nothing that reaches beyond this machine.
configure() {  # machine, other
    python3 - "$work/st.$1/config.xml" "${id[$1]}" "${id[$2]}" "$2" "${listen[$1]}" "${listen[$2]}" \
        "${gui[$1]}" "${key[$1]}" "$work/$1/class" <<'EOF'
import sys
import xml.etree.ElementTree as ET
path, me, other, other_name, listen, other_listen, gui, key, folder = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
for device in root.findall('device'):
    device.find('address').text = 'tcp://127.0.0.1:' + listen
peer = ET.SubElement(root, 'device', id=other, name=other_name, compression='metadata', introducer='false')
ET.SubElement(peer, 'address').text = 'tcp://127.0.0.1:' + other_listen
share = ET.Element('folder', id='class', label='class', path=folder, type='sendreceive',
                   rescanIntervalS='3600', fsWatcherEnabled='false', ignorePerms='false', autoNormalize='true')
for device in (me, other):
    ET.SubElement(share, 'device', id=device)
# Left out, the number of conflict copies kept would be 0: none made, one side's file lost.
ET.SubElement(share, 'maxConflicts').text = '10'
root.insert(0, share)
root.find('gui/address').text = '127.0.0.1:' + gui
root.find('gui/apikey').text = key
options = root.find('options')
settings = {'listenAddress': 'tcp://127.0.0.1:' + listen, 'globalAnnounceEnabled': 'false',
            'localAnnounceEnabled': 'false', 'relaysEnabled': 'false', 'natEnabled': 'false',
            'urAccepted': '-1', 'autoUpgradeIntervalH': '0', 'startBrowser': 'false',
            'crashReportingEnabled': 'false', 'reconnectionIntervalS': '1'}
for name, value in settings.items():
    element = options.find(name)
    if element is None:
        element = ET.SubElement(options, name)
    element.text = value
tree.write(path)
EOF
}
configure a b
configure b a

for m in a b; do
    STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$work/st.$m" --no-browser --no-restart --no-upgrade \
        --logfile="$work/st.$m.log" >"$work/st.$m.out" 2>&1 &
    pids+=($!)
    stops+=("kill $!")
done

rest() {  # machine, method, path
    curl -sf -X "$2" -H "X-API-Key: ${key[$1]}" "http://127.0.0.1:${gui[$1]}$3"
}
other_of() { [ "$1" = a ] && echo b || echo a; }
connected() {  # machine
    rest "$1" GET /rest/system/connections |
        python3 -c "import json, sys; sys.exit(0 if json.load(sys.stdin)['connections']['$2']['connected'] else 1)"
}
# The machine has scanned its folder, needs nothing and has nothing the other still needs.
settled_here() {  # machine
    local other
    other=$(other_of "$1")
    rest "$1" GET "/rest/db/status?folder=class" |
        python3 -c "import json, sys; s = json.load(sys.stdin); sys.exit(0 if s['state'] == 'idle' and s['needTotalItems'] == 0 else 1)" &&
        rest "$1" GET "/rest/db/completion?folder=class&device=${id[$other]}" |
        python3 -c "import json, sys; sys.exit(0 if json.load(sys.stdin)['completion'] == 100 else 1)"
}
# Both machines hold the same files, byte for byte, and Syncthing says they are in step.
in_step() {
    settled_here a && settled_here b || return 1
    diff <(cd "$work/a/class" && find . -path ./.stfolder -prune -o -type f -print0 | sort -z | xargs -0 md5sum) \
        <(cd "$work/b/class" && find . -path ./.stfolder -prune -o -type f -print0 | sort -z | xargs -0 md5sum) >/dev/null
}
scan() { for m in a b; do rest "$m" POST "/rest/db/scan?folder=class" >/dev/null; done; }
# Syncthing's own count of the folder's files on the machine is N.
local_files() {  # machine, n
    rest "$1" GET "/rest/db/status?folder=class" |
        python3 -c "import json, sys; s = json.load(sys.stdin); sys.exit(0 if s['localFiles'] == $2 and s['state'] == 'idle' else 1)"
}

answers() { rest "$1" GET /rest/system/ping >/dev/null; }
for m in a b; do wait_for 30 "syncthing $m does not answer" answers "$m"; done
wait_for 60 "the two instances do not meet" connected a "${id[b]}"
wait_for 60 "the two instances do not meet" connected b "${id[a]}"

# The class as it starts: the list of five, on machine a, synced to b.
"$tool" save-list "$work/a/class" "$work/a/class" 1 "$work/names/0" >/dev/null
scan
wait_for 60 "the class list does not reach machine b" in_step
cmp "$work/b/class/名簿.txt" "$work/names/0.list" || fail "machine b's class list is not machine a's"

# Apart: each pauses the other. Both finish three runs of はると at 09:30:00, and each saves a list.
rest a POST "/rest/system/pause?device=${id[b]}" >/dev/null
rest b POST "/rest/system/pause?device=${id[a]}" >/dev/null
wait_for 30 "the instances stay connected" bash -c "! curl -sf -H 'X-API-Key: ${key[a]}' \
    http://127.0.0.1:${gui[a]}/rest/system/connections | grep -q '\"connected\": true'"
mkdir -p "$work/run" && mkfifo "$work/run/start"
writers=()
for k in 1 2 3 4 5 6; do
    m=a && ((k > 3)) && m=b
    "$tool" run "$work/$m/class" はると "$k" "$work/$m/class/はると" "$work/run/ready.$k" "$work/run/start" \
        >/dev/null 2>"$work/run/run.$k.err" &
    writers+=($!)
done
wait_for 30 "the runs are not all waiting" bash -c "[ \$(ls '$work/run' | grep -c '^ready\.') = 6 ]"
exec 7>"$work/run/start"
k=0
for pid in "${writers[@]}"; do
    k=$((k + 1))
    wait "$pid" || fail "run $k failed: $(cat "$work/run/run.$k.err")"
done
exec 7>&-
"$tool" save-list "$work/a/class" "$work/a/class" 1 "$work/names/1" >/dev/null
"$tool" save-list "$work/b/class" "$work/b/class" 1 "$work/names/2" >/dev/null
for m in a b; do
    [ "$("$tool" records "$work/$m/class/はると")" = "runs=3 broken=0" ] || fail "machine $m does not hold its three runs"
done

# They meet again, each having scanned what it made.
scan
for m in a b; do
    wait_for 30 "machine $m does not scan its runs" local_files "$m" 4
done
rest a POST "/rest/system/resume?device=${id[b]}" >/dev/null
rest b POST "/rest/system/resume?device=${id[a]}" >/dev/null
wait_for 60 "the instances do not meet again" connected a "${id[b]}"
wait_for 120 "the two machines do not come to hold the same files" in_step
echo "syncthing: the pupil's folder after they met: $(ls "$work/a/class/はると" | xargs)"
echo "syncthing: the class folder after they met: $(ls "$work/a/class" | xargs)"

for m in a b; do
    records=$("$tool" records "$work/$m/class/はると")
    echo "syncthing: records on $m: $records"
    [ "$records" = "runs=6 broken=0" ] || fail "machine $m does not count every run"
    [ "$(ls "$work/$m/class/はると" | grep -c '\.sync-conflict-')" = 3 ] || fail "machine $m has no conflict copy of each run"
    list=$("$tool" class-list "$work/$m/class")
    echo "syncthing: class list on $m: $(head -n 1 <<<"$list")"
    [ "$(ls "$work/$m/class" | grep -c '^名簿\.sync-conflict-.*\.txt$')" = 1 ] || fail "machine $m has no conflict copy of the list"
    [[ $(head -n 1 <<<"$list") == *" copies=1 merged=52" ]] || fail "machine $m does not find the list's conflict"
    diff <(tail -n +2 <<<"$list" | sort) <(cat "$work/names/1" "$work/names/2" | sed 's/[　 ]*$//' | sort) >&2 ||
        fail "machine $m's merged list is not both lists' names"
done
