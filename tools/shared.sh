# Sourced by the tools, by CI and by the run inside a Debian tree: what they
# share, said once. Needs bash.

# True when dpkg holds package $1 as installed; dpkg -s also succeeds for a
# removed package that left its configuration files.
installed() {
	[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

# Prints those of the packages named that are not installed, one a line.
not_installed() {
	local p
	for p in "$@"; do
		installed "$p" || echo "$p"
	done
}

# Copies the checkout $1 into the folder $2, which must exist: the files git
# tracks there, or, without git, everything but the build folders and git's
# own, so that no build of the checkout comes along.
copy_checkout() {
	local from=$1 to=$2
	if command -v git >/dev/null && git -C "$from" rev-parse --git-dir >/dev/null 2>&1; then
		(cd "$from" && git ls-files -z | xargs -0 cp --parents -t "$to")
	else
		(cd "$from" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name .git \
			-exec cp -a -t "$to" {} +)
	fi
}

# The version in the names of the package files of the checkout $1: its
# changelog's, without the epoch (tools/changelog-version reads it).
package_version() {
	sh "$1/tools/changelog-version" --package "$1/debian/changelog"
}

# Sets qemu (binfmt_misc's entry) and loader (the foreign dynamic loader)
# for Debian architecture $1, one of those the tools emulate; fails for
# any other.
emulation_of() {
	case $1 in
	arm64) qemu=qemu-aarch64 loader=/lib/ld-linux-aarch64.so.1 ;;
	armhf) qemu=qemu-arm loader=/lib/ld-linux-armhf.so.3 ;;
	*) return 1 ;;
	esac
}

# The packages tools/setup-cross installs for Debian architecture $1, one a
# line: the cross toolchain, the foreign C and C++ runtimes, and qemu-user.
cross_packages() {
	printf '%s\n' "crossbuild-essential-$1" "libc6:$1" "libgcc-s1:$1" \
		"libstdc++6:$1" qemu-user-static
}

# Prints what tools/setup-cross would add to this machine for architecture
# $1, one a line: "architecture ARCH" when dpkg lacks it, then each package
# not installed; nothing when all is in place.
cross_missing() {
	if [ "$1" != "$(dpkg --print-architecture)" ] &&
		! dpkg --print-foreign-architectures | grep -x "$1" >/dev/null; then
		echo "architecture $1"
	fi
	local packages
	mapfile -t packages < <(cross_packages "$1")
	not_installed "${packages[@]}"
}

# Takes an exclusive lock on the file $2 in the folder $1, on descriptor 9,
# for as long as it stays open. Root's tools only: the folder, made 0755 if
# missing, must be root's, not a symbolic link, writable by root alone and
# in a parent so too; then no other user can plant a link in it for root to
# follow, and the file, root's and 0600, is one that no other user can open
# and hold. A wait longer than TARV_LOCK_WAIT seconds (600 when unset) names
# the holders and fails: a second run is told, not kept waiting in silence.
root_lock() {
	local dir=$1 file=$1/$2 wait=${TARV_LOCK_WAIT:-600} p owner mode
	if ! [[ $wait =~ ^[0-9]+$ ]]; then
		echo "$0: TARV_LOCK_WAIT=$wait: not a number of seconds" >&2
		return 1
	fi
	mkdir -m 0755 "$dir" 2>/dev/null || [ -e "$dir" ] || [ -L "$dir" ] ||
		{ echo "$0: cannot make $dir" >&2; return 1; }
	for p in "$(dirname "$dir")" "$dir"; do
		if [ -L "$p" ]; then
			echo "$0: $p is a symbolic link; refusing to lock in it" >&2
			return 1
		fi
		[ -d "$p" ] || { echo "$0: $p is not a folder; refusing to lock in it" >&2; return 1; }
		read -r owner mode < <(stat -c '%u %a' -- "$p") || return 1
		if [ "$owner" != 0 ] || (( 8#$mode & 8#022 )); then
			echo "$0: $p is not root's alone (owner $owner, mode $mode); refusing to lock in it" >&2
			return 1
		fi
	done
	if [ -L "$file" ]; then
		echo "$0: $file is a symbolic link; refusing to open it" >&2
		return 1
	fi
	[ -e "$file" ] || (umask 077 && : >>"$file") || return 1
	[ -f "$file" ] || { echo "$0: $file is not a file; refusing to open it" >&2; return 1; }
	read -r owner mode < <(stat -c '%u %a' -- "$file") || return 1
	if [ "$owner" != 0 ]; then
		echo "$0: $file is not root's (owner $owner); refusing to open it" >&2
		return 1
	fi
	[ "$mode" = 600 ] || chmod 600 "$file" || return 1
	exec 9<"$file" || return 1
	if ! flock -w "$wait" 9; then
		exec 9<&-
		echo "$0: $file stayed locked for $wait s; it is held by:" >&2
		lock_holders "$file" | sed "s/^/  /" >&2
		return 1
	fi
}

# Prints the processes that hold a lock on the file $1, "pid PID: COMMAND
# LINE" a line: those with it open on a descriptor whose fdinfo lists a lock.
# The kernel's table of locks names instead the process that took it, often
# a flock(1) that is gone; and one that only waits has no lock there.
lock_holders() {
	local fd pid found=false
	for fd in /proc/[0-9]*/fd/*; do
		[ "$fd" -ef "$1" ] 2>/dev/null || continue
		pid=${fd#/proc/} pid=${pid%%/*}
		grep -q '^lock:' "/proc/$pid/fdinfo/${fd##*/}" 2>/dev/null || continue
		echo "pid $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | sed 's/ $//')"
		found=true
	done
	$found || echo "no process seen: one of another pid namespace, or one just ended"
}

# The names of the tests that the ctest output in the files named says were
# skipped, one a line, each once: ctest's closing list "NN - NAME (Skipped)".
skipped_tests() {
	sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$@" | sort -u
}
