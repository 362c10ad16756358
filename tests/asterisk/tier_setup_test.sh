#!/bin/sh
# The real-server tier's set-up, without building Asterisk: its configure
# fails without a tarball, says where to put one and where it comes from,
# reads TARV_ASTERISK_TARBALL afresh each time, and refuses a series it has no
# release of; the server build script
# tells each of its stages, here on a stand-in tarball.
# Usage: tier_setup_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# CMake wraps its messages; joined, they can be searched whole.
joined() { tr -s ' \n' '  ' <"$work/out"; }

configure() {
	TARV_ASTERISK_TARBALL=$1 cmake -S "$src" -B "$work/build" -DTARV_ASTERISK=ON \
		>"$work/out" 2>&1
}
for round in first second; do
	tarball="$work/$round/asterisk-22.10.1.tar.gz"
	if configure "$tarball"; then
		fail "$round configure passed without a tarball"
	fi
	for want in "no Asterisk tarball at $tarball." \
		"Asterisk's own release downloads" \
		"$work/$round/SHA256SUMS" "the build checks the tarball against that file"; do
		joined | grep -qF -- "$want" || fail "$round configure does not say: $want"
	done
done

# A series the tier has no release of is refused by name.
if cmake -S "$src" -B "$work/series" -DTARV_ASTERISK=ON -DTARV_ASTERISK_SERIES=19 \
	>"$work/out" 2>&1; then
	fail "configure passed a series with no release"
fi
joined | grep -qF "TARV_ASTERISK_SERIES 19: no release of that series among " ||
	fail "configure does not name the unknown series"
! joined | grep -qF "no Asterisk tarball" || fail "configure went on past the unknown series"

# A stand-in source tree: every stage the script runs, doing nothing.
tree="$work/stand-in/asterisk-0"
mkdir -p "$tree/menuselect"
printf '#!/bin/sh\nexit %s\n' 0 >"$tree/configure"
printf '#!/bin/sh\nexit 0\n' >"$tree/menuselect/menuselect"
chmod +x "$tree/configure" "$tree/menuselect/menuselect"
printf 'menuselect.makeopts:\n\ttouch $@\ninstall:\n\tmkdir -p $(DESTDIR)/opt/t/etc/asterisk\ninstall-headers:\n' \
	>"$tree/Makefile"
(cd "$work/stand-in" && tar -czf asterisk-0.tar.gz asterisk-0 &&
	sha256sum asterisk-0.tar.gz >SHA256SUMS)
if ! sh "$src/tests/asterisk/build_asterisk.sh" "$work/stand-in/asterisk-0.tar.gz" \
	"$work/server" /opt/t 2 >"$work/out" 2>&1; then
	cat "$work/out"
	fail "the build script failed on the stand-in"
fi
stages=$(sed -n 's|^build_asterisk: \[\([0-9]*\)/7\] \([a-z]*\).*|\1 \2|p' "$work/out" | tr '\n' ' ')
[ "$stages" = "1 checking 2 unpacking 3 configure 4 makeopts 5 menuselect 6 make 7 install " ] ||
	fail "stages told: $stages"
grep -q '^build_asterisk: done in [0-9]* s$' "$work/out" || fail "no closing line"

# A failing stage is told, and which.
printf '#!/bin/sh\necho no compiler; exit 1\n' >"$tree/configure"
(cd "$work/stand-in" && tar -czf asterisk-0.tar.gz asterisk-0 &&
	sha256sum asterisk-0.tar.gz >SHA256SUMS)
if sh "$src/tests/asterisk/build_asterisk.sh" "$work/stand-in/asterisk-0.tar.gz" \
	"$work/server" /opt/t 2 >"$work/out" 2>&1; then
	fail "the build script passed a failing configure"
fi
grep -q '^no compiler$' "$work/out" || fail "the failing stage's log is not shown"
grep -q '^build_asterisk: failed: ./configure' "$work/out" || fail "the failing stage is not named"

[ "$failures" -eq 0 ] && echo "tier set-up: all checks passed"
[ "$failures" -eq 0 ]
