#!/usr/bin/env bash
# The README's first steps on a fresh Debian 12: a minimal root made with debootstrap from the
# machine's own Debian mirror, the project's tracked files copied in, and there scripts/install-deps,
# the configure and the build of the program and the engine's and the settings' tests, which then
# run, with `pikuno --version` and `pikuno --check` on the shipped problem file. A package that
# install-deps forgets fails here, not at a teacher's desk.
#
# usage: fresh-root.sh SOURCE_DIR WORK_DIR
# Exits 77 (skipped) when PIKUNO_SKIP_FRESH_ROOT is set, when not root, without debootstrap or
# unshare, without a Debian mirror in /etc/apt/sources.list(.d), or when the mirror does not answer.
# The packages downloaded are kept in WORK_DIR/cache for the next run (apt still checks each against
# the mirror's index); the root itself is removed afterwards.
set -euo pipefail

src=$(cd "$1" && pwd)
work=$2
skip() {
    echo "fresh-root: skipped: $*"
    exit 77
}

[ -z "${PIKUNO_SKIP_FRESH_ROOT:-}" ] || skip "PIKUNO_SKIP_FRESH_ROOT is set"
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
for tool in debootstrap unshare chroot git; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || skip "$src is not a git checkout (its tracked files are what is copied)"

# The first Debian mirror that the machine's apt uses for bookworm, from one-line or deb822 sources.
one_line_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        # deb [options] URI SUITE COMPONENTS...
        sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }'
    done | head -n 1
}
deb822_mirror() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'function take() { if (uris != "" && types ~ / deb / && suites ~ / bookworm /) { print uris; exit } }
             /^[ \t]*$/ { take(); uris = ""; suites = ""; types = ""; next }
             tolower($1) == "uris:" { uris = $2 }
             tolower($1) == "suites:" { $1 = ""; suites = $0 " " }
             tolower($1) == "types:" { $1 = ""; types = $0 " " }
             END { take() }' "$f"
    done | head -n 1
}
mirror=$(one_line_mirror)
[ -n "$mirror" ] || mirror=$(deb822_mirror)
[ -n "$mirror" ] || skip "no Debian mirror for bookworm in /etc/apt/sources.list(.d)"
host=$(sed -E 's#^[a-z]+://([^/:]+).*#\1#' <<<"$mirror")
port=80
case "$mirror" in https://*) port=443 ;; esac
timeout 20 bash -c "exec 3<>/dev/tcp/$host/$port" 2>/dev/null || skip "the mirror $mirror does not answer"

mkdir -p "$work/cache/debootstrap" "$work/cache/apt/partial"
work=$(cd "$work" && pwd)
root=$work/root
cache=$work/cache

# Only ever remove a root that nothing is mounted in: the mounts live in a namespace of their own
# that ends with the chroot, and removal stays on the root's own file system.
remove_root() {
    if [ -d "$root" ]; then
        if grep -q " $(realpath "$root")/" /proc/mounts; then
            echo "fresh-root: something is still mounted under $root; it is left as it is" >&2
            return 1
        fi
        rm -rf --one-file-system "$root"
    fi
}
remove_root
trap remove_root EXIT

start=$SECONDS
step() { echo "== fresh-root: $1 ($((SECONDS - start)) s)"; }

step "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log"
    exit 1
}
echo "deb $mirror bookworm-updates main" >>"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# No service that a package installs (the SSH server, Samba) starts in the root and outlives the test.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

step "copying the tracked files"
mkdir -p "$root/src"
(cd "$src" && git ls-files -z | tar --null --ignore-failed-read -T - -cf -) | tar -C "$root/src" -xf -

# In the root: the README's steps, with the compiler's warnings as errors as in CI. Ninja builds
# with as many jobs as the processors this process may use.
cat >"$root/fresh-root-steps" <<'STEPS'
set -euo pipefail
cd /src
export LC_ALL=C.UTF-8 CXXFLAGS=-Werror
echo "== in the root: scripts/install-deps (its output in install-deps.log)"
if ! scripts/install-deps >/logs/install-deps.log 2>&1; then
    tail -n 40 /logs/install-deps.log
    exit 1
fi
grep -m1 '^install-deps: installing' /logs/install-deps.log | cut -c1-300
echo "== in the root: configure"
cmake --preset default >/dev/null
echo "== in the root: build"
cmake --build --preset default --target pikuno engine_tests settings_tests
echo "== in the root: run"
build/pikuno --version
build/pikuno --check --quiet build/足し算.csv
build/tests/engine/engine_tests --gtest_brief=1
build/tests/settings/settings_tests --gtest_brief=1
STEPS

step "install-deps, configure, build and tests in the root"
unshare --mount --propagation private bash -c '
    set -e
    root=$1 cache=$2 logs=$3
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    mount --bind "$cache" "$root/var/cache/apt/archives"
    mkdir -p "$root/logs"
    mount --bind "$logs" "$root/logs"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
        bash /fresh-root-steps
' fresh-root "$root" "$cache/apt" "$work"
step "passed"
