#!/bin/sh
# Builds a minimal Asterisk offline from its release tarball, checked against
# the SHA256SUMS beside it, and installs it under a folder of the build tree.
# Usage: build_asterisk.sh TARBALL WORKDIR PREFIX JOBS
# The server's paths are compiled for PREFIX; the files land in WORKDIR/root,
# and the tests show them at PREFIX inside a mount namespace of their own.
set -eu
tarball=$1 work=$2 prefix=$3 jobs=$4

stages=7 stage=0 started=$(date +%s)
# One line as each stage starts, with the time spent so far.
say() {
	stage=$((stage + 1))
	echo "build_asterisk: [$stage/$stages] $* ($(($(date +%s) - started)) s so far)"
}

say "checking $(basename "$tarball") against SHA256SUMS"
sums="$(dirname "$tarball")/SHA256SUMS"
name=$(basename "$tarball")
[ -r "$sums" ] || { echo "build_asterisk: no $sums beside the tarball" >&2; exit 1; }
want=$(awk -v n="$name" '$2 == n || $2 == "*" n { print $1 }' "$sums")
[ -n "$want" ] || { echo "build_asterisk: $sums lists no $name" >&2; exit 1; }
got=$(sha256sum "$tarball" | cut -d ' ' -f 1)
[ "$want" = "$got" ] || { echo "build_asterisk: $tarball does not match $sums" >&2; exit 1; }

# Runs one stage with its output in a log, shown only when the stage fails.
step() {
	log="$work/$1.log"
	say "$1 (log: $log)"
	shift
	if ! "$@" >"$log" 2>&1; then
		tail -n 60 "$log" >&2
		echo "build_asterisk: failed: $*; see $log" >&2
		exit 1
	fi
}

rm -rf "$work/src" "$work/root"
mkdir -p "$work/src"
say "unpacking into $work/src"
tar -xzf "$tarball" -C "$work/src" --strip-components=1
cd "$work/src"
step configure ./configure --prefix="$prefix" --without-pjproject-bundled \
	--without-jansson-bundled --without-libjwt-bundled --without-pjproject \
	--disable-xmldoc
step makeopts make menuselect.makeopts
# Nothing but the core: no modules, no sounds, nothing fetched.
set -- --disable BUILD_NATIVE
for c in ADDONS APPS BRIDGES CDR CEL CHANNELS CODECS FORMATS FUNCS PBX RES \
	TESTS UTILS AGIS CORE_SOUNDS MOH EXTRA_SOUNDS; do
	set -- "$@" --disable-category "MENUSELECT_$c"
done
step menuselect menuselect/menuselect "$@" menuselect.makeopts
step make make -j"$jobs"
step install make install install-headers DESTDIR="$work/root"
# The remote console reads this file; the daemon gets its own with -C.
printf '[options]\n' >"$work/root$prefix/etc/asterisk/asterisk.conf"
echo "build_asterisk: done in $(($(date +%s) - started)) s"
