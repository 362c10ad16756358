#!/bin/sh
# tools/changelog-version on a native version, an epoch, a Debian revision
# and their mixes, and on first lines that name no version; then the man page
# this build configured, which must show the checkout's upstream version.
# Usage: changelog_version_test.sh SOURCE_DIR BINARY_DIR
set -u
src=$1 bin=$2
tool=$src/tools/changelog-version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Writes a changelog whose first entry has version $1.
changelog() {
	printf 'tarv-tune-menu (%s) unstable; urgency=medium\n\n  * A change.\n\n -- A <a@b.invalid>  Thu, 31 Dec 2026 12:00:00 +0000\n' \
		"$1" >"$work/changelog"
}

# version in the changelog | --upstream | --package
# shellcheck disable=SC2034 # upstream and package are read by name
while read -r version upstream package; do
	changelog "$version"
	for mode in upstream package; do
		eval want=\$$mode
		got=$(sh "$tool" --$mode "$work/changelog" 2>&1) ||
			fail "$version --$mode: status $?: $got"
		[ "$got" = "$want" ] || fail "$version --$mode: \"$got\", not \"$want\""
	done
done <<'EOF'
1.0.0               1.0.0            1.0.0
1.2.0-3             1.2.0            1.2.0-3
1:1.2.0             1.2.0            1.2.0
1:1.2.0-3           1.2.0            1.2.0-3
12:2.0~rc1+dfsg-1.1 2.0~rc1+dfsg     2.0~rc1+dfsg-1.1
1.2.0-rc1-0tarv2    1.2.0-rc1        1.2.0-rc1-0tarv2
EOF

# First lines with no version in them: each refused, named, nothing printed.
while read -r line; do
	printf '%s\n' "$line" >"$work/changelog"
	for mode in upstream package; do
		status=0
		sh "$tool" --$mode "$work/changelog" >"$work/out" 2>"$work/err" || status=$?
		[ "$status" -eq 1 ] || fail "'$line' --$mode: status $status, not 1"
		[ ! -s "$work/out" ] || fail "'$line' --$mode printed: $(cat "$work/out")"
		grep -qF "its first line names no version [EPOCH:]UPSTREAM[-REVISION]: $line" \
			"$work/err" || fail "'$line' --$mode said: $(cat "$work/err")"
	done
done <<'EOF'
tarv-tune-menu (v1.0) unstable; urgency=medium
tarv-tune-menu (:1.0) unstable; urgency=medium
tarv-tune-menu (a:1.0) unstable; urgency=medium
tarv-tune-menu (1.0-) unstable; urgency=medium
tarv-tune-menu (1:2:1.0) unstable; urgency=medium
tarv-tune-menu (1.0_1) unstable; urgency=medium
tarv-tune-menu () unstable; urgency=medium
tarv-tune-menu 1.0 unstable; urgency=medium
EOF
: >"$work/changelog"
sh "$tool" --upstream "$work/changelog" >/dev/null 2>&1 && fail "an empty changelog gave a version"

# What CMake made of the checkout's own changelog.
want=".Os tarv-tune-menu $(sh "$tool" --upstream)"
grep -qxF "$want" "$bin/tarv-tune-menu.1" ||
	fail "the configured man page lacks \"$want\": $(grep '^\.Os' "$bin/tarv-tune-menu.1")"

[ "$failures" -eq 0 ] || exit 1
echo "changelog-version: every case as expected"
