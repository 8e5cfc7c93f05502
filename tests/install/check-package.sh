#!/usr/bin/env bash
# The Debian package, made by CPack from the build as the README makes it, passes lintian: no error
# and no warning (what lintian says that is right for this package is overridden in
# data/pikuno.lintian-overrides, each with its reason, and no override is left unused). It holds the
# copyright, the changelog of this version and the manual page where Debian looks for them, and no
# maintainer script.
#   check-package.sh BUILD_FOLDER CPACK
set -euo pipefail
build=$1
cpack=$2
out=$(mktemp -d /tmp/pikuno-package-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$out/cpack.log")"
debs=("$out"/pikuno_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "packages made: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "pikuno_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] || fail "package name $deb"

# Info tags are shown too, so that an override whose tag is gone shows up as unused.
rc=0
lintian --no-cfg --display-info --fail-on error,warning "$deb" >"$out/lintian.txt" 2>&1 || rc=$?
sed 's/^/lintian: /' "$out/lintian.txt"
if grep -E '^[EW]: |unused-override|mismatched-override' "$out/lintian.txt" >&2; then
    fail "lintian has the errors, warnings or stale overrides above"
fi
[ "$rc" -eq 0 ] || fail "lintian ended with $rc"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/share/doc/pikuno/copyright ./usr/share/doc/pikuno/changelog.gz ./usr/share/man/man1/pikuno.1.gz \
    ./usr/share/lintian/overrides/pikuno ./usr/bin/pikuno ./usr/lib/pikuno/pikuno-chart.so \
    ./usr/lib/pikuno/pikuno-handon.so ./usr/share/pikuno/help/desk.html ./usr/share/pikuno/help/records.png; do
    grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
dpkg-deb -x "$deb" "$out/root"
dpkg-deb -e "$deb" "$out/control"
[ -z "$(cd "$out/control" && ls -d preinst postinst prerm postrm 2>/dev/null)" ] ||
    fail "maintainer scripts: $(ls "$out/control")"
zcat "$out/root/usr/share/doc/pikuno/changelog.gz" >"$out/changelog"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$(dpkg-parsechangelog -l "$out/changelog" -S Maintainer)" ] ||
    fail "the maintainer is not the changelog's"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] || fail "the changelog's newest entry is not $version"
echo "package: 1 passed, 0 failed"
