# What the class-folder scripts share: the fixtures (thirty runs, class lists and settings files of
# known bytes), the checks of a folder, and the scenarios run on each machine of a share. Sourced
# with the share tool's path; it makes the test's folder $work, removed on exit with every process
# in $pids, every mount in $mounts and every command in $stops.
#
#   source lib.sh SHARE_TOOL
tool=$1
work=$(mktemp -d /tmp/pikuno-share-XXXXXX)
pids=()
mounts=()
stops=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    for mount in "${mounts[@]}"; do
        fusermount3 -u "$mount" 2>/dev/null || fusermount3 -uz "$mount" 2>/dev/null || true
    done
    for stop in "${stops[@]}"; do eval "$stop" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs CMD until it succeeds, every 0.05 s, for up to SECONDS; fails with WHAT otherwise.
wait_for() {  # seconds, what, command...
    local tries=$(($1 * 20)) what=$2
    shift 2
    for ((i = 0; i < tries; i++)); do
        "$@" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$what"
}

all_ready() { [ "$(find "$work/run" -name 'ready.*' | wc -l)" = 30 ]; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A field of a "name=value name=value" line.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" "$2"; }

# --- what the files must hold ---------------------------------------------------------------

# The results file of run K of the tool: 200 + K problems, problem n being (K + 10) + (n mod 10),
# a subtraction every third, missed every fourth, answered in ((7n) mod 100) tenths of a second.
expected_run() {  # k
    local k=$1 n left right op answer mark t
    {
        printf '%s\r\n' '回数,問題,答え,結果,時間'
        for ((n = 1; n <= 200 + k; n++)); do
            left=$((k + 10)) right=$((n % 10))
            if ((n % 3 == 0)); then op=- answer=$((left - right)); else op=+ answer=$((left + right)); fi
            if ((n % 4 != 0)); then mark=○; else mark=×; fi
            t=$(((7 * n) % 100))
            printf '%d,%d%s%d,%d,%s,%d.%d\r\n' "$n" "$left" "$op" "$right" "$answer" "$mark" $((t / 10)) $((t % 10))
        done
    } | iconv -f UTF-8 -t CP932
}

mkdir -p "$work/expected" "$work/names"
for k in $(seq 30); do expected_run "$k" >"$work/expected/$k.csv"; done
(cd "$work/expected" && md5sum -- *.csv) | awk '{ sub(/\.csv$/, "", $2); print $1, $2 }' >"$work/expected/sums"

# Three class lists, none the beginning of another, and the bytes 名簿.txt holds for each.
names() {  # stem, count
    for ((i = 1; i <= $2; i++)); do echo "$1$i"; done
}
names あおい 5 >"$work/names/0"
names さくら 40 >"$work/names/1"
names ひなた　 12 >"$work/names/2"
for v in 0 1 2; do
    sed 's/$/\r/' "$work/names/$v" | iconv -f UTF-8 -t CP932 >"$work/names/$v.list"
done

# Start-up paths of three lengths for the settings, and a settings file with a long section of
# another program's, which every save must keep.
settings_paths=(/a.csv "/home/先生/数遊帳/二年一組のたし算とひき算（くり上がりとくり下がり）のれんしゅう.csv" 足し算.csv)
{
    printf '[File]\r\nini=足し算.csv\r\n[Setting]\r\nkanji=0\r\noutput=1\r\nshuffle=0\r\ncolor=0\r\n[メモ]\r\n'
    for i in $(seq 200); do printf 'memo%d=二年一組の連絡 %d\r\n' "$i" "$i"; done
} | iconv -f UTF-8 -t CP932 >"$work/settings.ini"
# Each version as the program writes it: the saves of the series up to it, on a local folder.
for v in 0 1 2; do
    mkdir -p "$work/settings.$v/"
    cp "$work/settings.ini" "$work/settings.$v/pikuno.ini"
    "$tool" save-settings "$work/settings.$v/" "$work/settings.$v/" $((v + 1)) "${settings_paths[@]}" >/dev/null
    cp "$work/settings.$v/pikuno.ini" "$work/settings.$v.ini"
done

# --- the scenarios ----------------------------------------------------------------------------

# The class folder as each machine sees it and as the server holds it (one folder four times for
# the local scenarios), set before the scenarios run; and the label of their lines.
declare -A class
label=

# Names and sizes as a machine's file system client may have kept them (sshfs keeps a folder's
# names for 20 s by default): waits for them to settle, up to 30 s, and says after how long.
settled() {  # what, command...
    local what=$1 started
    started=$(now_ms)
    shift
    for _ in $(seq 600); do
        if "$@" >/dev/null 2>&1; then
            local lag=$(($(now_ms) - started))
            ((lag < 100)) || echo "$label: $what settled after $lag ms"
            return 0
        fi
        sleep 0.05
    done
    "$@" >&2 || true
    fail "$label: $what"
}

# The folder holds the thirty names of the series and nothing else.
holds_the_names() { ls -A "$1" | sort | diff "$work/run/names" -; }

# Each file of the folder is one run's, whole, byte for byte, and each run has one file.
holds_the_runs() {  # folder
    local name sum k
    : >"$work/run/runs"
    for name in $(cat "$work/run/names"); do
        sum=$(md5sum <"$1/$name" | cut -d' ' -f1)
        k=$(awk -v sum="$sum" '$1 == sum { print $2 }' "$work/expected/sums")
        [ -n "$k" ] || { echo "$1/$name is no run's whole file ($(stat -c %s "$1/$name") bytes)"; return 1; }
        cmp "$1/$name" "$work/expected/$k.csv" || return 1
        echo "$k" >>"$work/run/runs"
    done
    sort -n "$work/run/runs" | diff <(seq 30) - || { echo "a run has no file, or two, in $1"; return 1; }
}

counts_every_run() { [ "$("$tool" records "$1")" = "runs=30 broken=0" ] || { "$tool" records "$1"; return 1; }; }

# Thirty runs of one pupil finish in the same second, ten on each machine: thirty whole files,
# named kekka<stamp>.csv, _2 ... _30, and nothing else. The records, read meanwhile on machines a
# and b, never show a broken file nor lose one, and count every run afterwards.
thirty_runs() {
    local pupil=はると stamp=20250401093000 machines=(c a b) writers=() watchers=() k m pid started took
    rm -rf "$work/run" && mkdir "$work/run" && mkfifo "$work/run/start"
    seq 30 | awk -v stem="kekka$stamp" '{ print ($1 == 1 ? stem : stem "_" $1) ".csv" }' | sort >"$work/run/names"
    for m in a b; do
        "$tool" watch-records "${class[$m]}/$pupil" "$work/run/reading.$m" "$work/run/stop" >"$work/run/records.$m" \
            2>"$work/run/records.$m.err" &
        watchers+=($!) pids+=($!)
        wait_for 20 "$label: machine $m does not read the records" test -e "$work/run/reading.$m"
    done
    for k in $(seq 30); do
        m=${machines[k % 3]}
        "$tool" run "${class[$m]}" "$pupil" "$k" "${class[server]}" "$work/run/ready.$k" "$work/run/start" \
            >"$work/run/way.$k" 2>"$work/run/run.$k.err" &
        writers+=($!) pids+=($!)
    done
    wait_for 30 "$label: the runs are not all waiting" all_ready
    exec 7>"$work/run/start" # and they all go
    started=$(now_ms)
    k=0
    for pid in "${writers[@]}"; do
        k=$((k + 1))
        wait "$pid" || fail "$label: run $k failed: $(cat "$work/run/run.$k.err")"
    done
    took=$(($(now_ms) - started))
    exec 7>&-
    touch "$work/run/stop"
    for pid in "${watchers[@]}"; do wait "$pid" || fail "$label: a records reader failed"; done
    pids=()
    echo "$label: 30 runs in $took ms; ways: $(cat "$work"/run/way.* | sort | uniq -c | xargs)"
    for m in a b; do echo "$label: records read on $m meanwhile: $(cat "$work/run/records.$m")"; done

    # One way for every run, the file system's best: the last resort, a copy into the name, shows
    # a reader the file while it is copied.
    [ "$(sort -u "$work"/run/way.* | wc -l)" = 1 ] || fail "$label: the runs took different ways"
    ! grep -q copy "$work/run/way.1" || fail "$label: the runs took the last resort"
    for m in a b; do
        [ "$(field broken "$work/run/records.$m")" = 0 ] ||
            fail "$label: machine $m read a broken results file: $(cat "$work/run/records.$m.err")"
        [ "$(field fell "$work/run/records.$m")" = 0 ] || fail "$label: a results file vanished from machine $m's records"
        # A share whose client fails a look at a name for a moment (smbnetfs) sets unreadable_for_a_moment.
        [ "$(field unreadable "$work/run/records.$m")" = 0 ] || [ -n "${unreadable_for_a_moment:-}" ] ||
            fail "$label: machine $m could not open a results file that was there"
        [ "$(field unlisted "$work/run/records.$m")" = 0 ] || [ -n "${unreadable_for_a_moment:-}" ] ||
            fail "$label: machine $m could not list the pupil's folder"
    done
    holds_the_names "${class[server]}/$pupil" >&2 || fail "$label: the server does not hold the thirty names alone"
    holds_the_runs "${class[server]}/$pupil" >&2 || fail "$label: the server does not hold the thirty runs whole"
    for m in b c a; do
        settled "machine $m's names" holds_the_names "${class[$m]}/$pupil"
        holds_the_runs "${class[$m]}/$pupil" >&2 || fail "$label: machine $m does not read the thirty runs whole"
        # The class folder's own listing may lag behind the pupil's folder on the same machine.
        settled "machine $m's records counting every run" counts_every_run "${class[$m]}/$pupil"
    done
}

# Saves a file of the class folder (NAME, in SUBFOLDER) again and again on machine a while READERS
# ("server", "a", "b") read it. For the readers in STRICT every read is one of the versions, whole,
# and the file is never missing; the others may find it missing or cut where their file system
# client races the replace (see below), but never read bytes that are not the beginning of a
# version. The last version stays.
saved_while_read() {  # name, subfolder, readers, strict, last version, versions..., --, saver command...
    local name=$1 subfolder=$2 readers=$3 strict=$4 last=$5 versions=() pid watchers=() m
    shift 5
    while [ "$1" != -- ]; do versions+=("$1") && shift; done
    shift
    rm -rf "$work/save" && mkdir "$work/save"
    for m in $readers; do
        "$tool" watch "${class[$m]}$subfolder/$name" "$work/save/reading.$m" "$work/save/stop" "${versions[@]}" \
            >"$work/save/$m" 2>"$work/save/$m.err" &
        watchers+=($!) pids+=($!)
        wait_for 20 "$label: $m does not read $name" test -e "$work/save/reading.$m"
    done
    local started took ways
    started=$(now_ms)
    ways=$("$@") || fail "$label: saving $name failed"
    took=$(($(now_ms) - started))
    touch "$work/save/stop"
    for pid in "${watchers[@]}"; do wait "$pid" || fail "$label: a reader of $name failed"; done
    pids=()
    echo "$label: $name saved in $took ms; ways: $ways"
    for m in $readers; do echo "$label: $name read on $m meanwhile: $(cat "$work/save/$m")"; done
    for m in $readers; do
        local out="$work/save/$m"
        [ "$(field other "$out")" = 0 ] || fail "$label: $m read $name neither old nor new: $(cat "$out.err")"
        if [[ " $strict " == *" $m "* ]]; then
            [ "$(field missing "$out")" = 0 ] || fail "$label: $m found no $name while it was saved"
            [ "$(field unreadable "$out")" = 0 ] || fail "$label: $m could not read $name: $(cat "$out.err")"
            [ "$(field cut "$out")" = 0 ] || fail "$label: $m read $name cut: $(cat "$out.err")"
        fi
        # Reads that saw it change, or the test proves nothing.
        [ "$(field seen "$out" | tr ',' '\n' | grep -vcx 0)" -ge 2 ] || fail "$label: $m never saw $name change"
    done
    cmp "${class[server]}$subfolder/$name" "$last" || fail "$label: $name is not the last version saved"
    for m in b c a; do settled "machine $m's $name" cmp "${class[$m]}$subfolder/$name" "$last"; done
}

# The class folder on the server holds the list, the pupil's folder and the settings folder, and
# the settings folder the settings file: no temporary file, nothing hidden.
nothing_left() {
    diff <(printf '%s\n' はると 名簿.txt 設定) <(ls -A "${class[server]}" | sort) >&2 ||
        fail "$label: more than the class in its folder"
    diff <(echo pikuno.ini) <(ls -A "${class[server]}/設定") >&2 || fail "$label: more than the settings file in its folder"
}

# The runs; then the class list saved 150 times on machine a (the last save writes version 2)
# while the server and machine b read it, then while the server and machine a itself read it; the
# settings file the same way, the settings folder on the share. STRICT_B and STRICT_A: the readers
# held to whole versions in each.
scenarios() {  # strict_b, strict_a
    local readers strict
    # A class folder holds its list: without it, a pupil's first run takes the folder for a share's
    # mount point without the share, and waits.
    "$tool" save-list "${class[a]}" "${class[server]}" 1 "$work/names/0" >/dev/null
    thirty_runs
    mkdir -p "${class[server]}/設定"
    cp "$work/settings.ini" "${class[server]}/設定/pikuno.ini"
    for readers in "server b" "server a"; do
        strict=$1
        [ "$readers" = "server a" ] && strict=$2
        saved_while_read 名簿.txt "" "$readers" "$strict" "$work/names/2.list" "$work"/names/{0,1,2}.list -- \
            "$tool" save-list "${class[a]}" "${class[server]}" 150 "$work"/names/{0,1,2}
        saved_while_read pikuno.ini /設定 "$readers" "$strict" "$work/settings.2.ini" "$work"/settings.{0,1,2}.ini -- \
            "$tool" save-settings "${class[a]}/設定/" "${class[server]}/設定/" 150 "${settings_paths[@]}"
    done
    nothing_left
}

# --- an sshfs share ---------------------------------------------------------------------------

# Starts an SSH server of the test's own on 127.0.0.1 serving $work/share (its keys, configuration
# and pid file in $work), stopped on exit; sets $port. Skips (77) where nothing can be mounted: no
# /dev/fuse, no sshd or no sshfs.
start_sshd() {
    local sshd=/usr/sbin/sshd _
    [ -e /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
    [ -x $sshd ] || { echo "SKIP: no $sshd"; exit 77; }
    command -v sshfs >/dev/null || { echo "SKIP: no sshfs"; exit 77; }
    # sshd's privilege separation wants its empty folder.
    [ -d /run/sshd ] || mkdir -p /run/sshd || { echo "SKIP: /run/sshd cannot be made"; exit 77; }

    ssh-keygen -q -t ed25519 -N '' -C share-test -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -C share-test -f "$work/user_key"
    cp "$work/user_key.pub" "$work/authorized_keys"
    mkdir "$work/share"
    for _ in $(seq 10); do
        port=$((20000 + RANDOM % 40000))
        printf '%s\n' "ListenAddress 127.0.0.1" "Port $port" "HostKey $work/host_key" \
            "AuthorizedKeysFile $work/authorized_keys" "PidFile $work/sshd.pid" "Subsystem sftp internal-sftp" \
            "UsePAM no" "StrictModes no" "PermitRootLogin prohibit-password" "AuthenticationMethods publickey" \
            >"$work/sshd_config"
        # It forks once it listens, and fails where the port is taken.
        $sshd -f "$work/sshd_config" -E "$work/sshd.log" && break
        port=
    done
    [ -n "$port" ] || fail "sshd does not start: $(tail -n 3 "$work/sshd.log")"
    wait_for 10 "sshd writes no pid file" test -s "$work/sshd.pid"
    stops+=('[ -s "$work/sshd.pid" ] && kill "$(cat "$work/sshd.pid")"')
}

# Mounts $work/share at FOLDER through sshfs, with OPTIONS (",name=value..." or nothing) after the
# test's own, unmounted on exit. sshfs stays in the foreground, a child of the script, its pid in
# $work/sshfs.<folder's name>.pid: a test stops it there (SIGSTOP, the server no longer answering)
# or kills it (the share gone).
# The command itself is in $work/sshfs.<name>.command, for a test that mounts the share again.
mount_sshfs() {  # folder, options
    local name pid command
    name=$(basename "$1")
    command=(sshfs -f -F /dev/null -p "$port"
        -o "IdentityFile=$work/user_key,IdentitiesOnly=yes,BatchMode=yes,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null$2"
        "$(id -un)@127.0.0.1:$work/share" "$1")
    printf '%q ' "${command[@]}" >"$work/sshfs.$name.command"
    "${command[@]}" 2>"$work/sshfs.$name.log" &
    pid=$!
    pids+=("$pid")
    echo "$pid" >"$work/sshfs.$name.pid"
    mounts+=("$1")
    for _ in $(seq 200); do
        mountpoint -q "$1" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    fail "sshfs does not mount: $(cat "$work/sshfs.$name.log")"
}
