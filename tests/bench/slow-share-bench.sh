#!/usr/bin/env bash
# The records window opening on a class of 30 pupils (6,000 results files) on a slow share: a FUSE
# pass-through of the test tools (tests/share/SlowFs.cpp) that answers every file operation after
# DELAY ms (5 by default, SLOWFS_DELAY_MS), as a school's file server over Wi-Fi does; side by side
# with `cat` of the same files through the same mount. Then the read again after 30 new files
# appear, through the cache the window keeps. The class is made once in a folder of the temporary
# folder (PIKUNO_BENCH_DIR overrides it) and kept; the mount is made and removed by the script.
# Uses farm-bench where it is installed (A and B in turn, the ratio pair by pair), else its own
# timing, a line a round. Goals: opening within 3 s, the read again within 0.5 s.
#   tests/bench/slow-share-bench.sh BUILD_DIR [N]
set -euo pipefail
build=${1:-build}
n=${2:-3}
delay=${SLOWFS_DELAY_MS:-5}
bench=$(realpath "$build/tests/bench/class_records_bench")
slowfs=$(realpath "$build/tests/share/slowfs")
[ -x "$slowfs" ] || { echo "no $slowfs (it needs Debian libfuse3-dev)" >&2; exit 1; }
[ -e /dev/fuse ] || { echo "no /dev/fuse" >&2; exit 1; }
dir="${PIKUNO_BENCH_DIR:-${TMPDIR:-/tmp}}/pikuno-bench-slow"
"$bench" --make-class "$dir"

. "$(dirname "$0")/timing.sh"

mount=$(mktemp -d)
list=$(mktemp)
cleanup() {
    fusermount3 -u "$mount" 2>/dev/null || fusermount3 -uz "$mount" 2>/dev/null || true
    rmdir "$mount" 2>/dev/null || true
    rm -f "$list"
}
trap cleanup EXIT
"$slowfs" "$dir/class" "$mount" -o "delay_ms=$delay"
(cd "$mount" && find . -name 'kekka*.csv' -print0) >"$list"
echo "== a class on a share answering after $delay ms: $(tr -cd '\0' <"$list" | wc -c) files in" \
    "$(find "$dir/class" -mindepth 1 -type d | wc -l) folders"
if command -v farm-bench >/dev/null; then
    (cd "$mount" && farm-bench -n "$n" --warmup 0 --timeout 3600 --vs "xargs -0 -a $list cat" -- \
        "$bench" --read "$mount") || echo "farm-bench: exit $?"
else
    for _ in $(seq "$n"); do
        echo "cat: $(cd "$mount" && ms xargs -0 -a "$list" cat) ms; records read: $(ms "$bench" --read "$mount") ms"
    done
fi
echo "== the class read again after 30 new files (goal <= 500 ms)"
"$bench" --reread "$mount" "$n"
