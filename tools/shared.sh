# shellcheck shell=bash
# Sourced by the tools, by CI and by the run inside a Debian tree: what they
# share, said once. Needs bash.

# Ends the tool with status 1 unless it runs as root, telling how to run it:
# "$0: WHY; run as root: sudo $0 ARG...", WHY ($1) left out when empty, the
# arguments the rest.
need_root() {
	[ "$(id -u)" -ne 0 ] || return 0
	echo "$0: ${1:+$1; }run as root: sudo $0${2+ ${*:2}}" >&2
	exit 1
}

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

# apt-get as every install of the tools runs it: no question asked, nothing
# only recommended, and up to 600 s of waiting for another dpkg to finish.
apt_get() {
	DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends \
		-o DPkg::Lock::Timeout=600 "$@"
}

# Installs the packages named from the archives of this machine's apt
# sources.
apt_install() {
	apt_get update && apt_get install "$@"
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
	# shellcheck disable=SC2034 # for the tools that source this file
	case $1 in
	arm64) qemu=qemu-aarch64 loader=/lib/ld-linux-aarch64.so.1 ;;
	armhf) qemu=qemu-arm loader=/lib/ld-linux-armhf.so.3 ;;
	*) return 1 ;;
	esac
}

# The cross toolchain for Debian architecture $1 and its C and C++ runtimes,
# with which dpkg-shlibdeps finds what a program built with it needs, one a
# line.
cross_toolchain() {
	printf '%s\n' "crossbuild-essential-$1" "libc6:$1" "libgcc-s1:$1" "libstdc++6:$1"
}

# The packages tools/setup-cross installs for Debian architecture $1, one a
# line: the cross toolchain and runtimes, and qemu-user.
cross_packages() {
	cross_toolchain "$1"
	echo qemu-user-static
}

# True when dpkg takes packages of Debian architecture $1: its own, or one
# added with dpkg --add-architecture. The list is read whole, not piped
# into a grep that may leave before dpkg has written it all.
has_architecture() {
	local a
	[ "$1" != "$(dpkg --print-architecture)" ] || return 0
	for a in $(dpkg --print-foreign-architectures); do
		[ "$a" != "$1" ] || return 0
	done
	return 1
}

# Prints what tools/setup-cross would add to this machine for architecture
# $1, one a line: "architecture ARCH" when dpkg lacks it, then each package
# not installed; nothing when all is in place.
cross_missing() {
	has_architecture "$1" || echo "architecture $1"
	local packages
	mapfile -t packages < <(cross_packages "$1")
	not_installed "${packages[@]}"
}

# Prints the seconds a root tool waits for its lock: TARV_LOCK_WAIT, a whole
# number from 0 to 86400 (a day), or 600 when it is unset or empty; refuses
# any other.
lock_wait() {
	local wait=${TARV_LOCK_WAIT:-600}
	if ! [[ $wait =~ ^[0-9]{1,5}$ ]] || ((10#$wait > 86400)); then
		echo "$0: TARV_LOCK_WAIT=$wait: not a whole number of seconds from 0 to 86400" >&2
		return 1
	fi
	echo $((10#$wait))
}

# Runs "$3"... (a function of the tool, or a program) holding an exclusive
# lock on the file $2 in the folder $1. Root's tools only: the folder, made
# 0755 if missing, must be root's, not a symbolic link, writable by root
# alone and in a parent so too; then no other user can plant a link in it
# for root to follow, and the file, root's and 0600, is one that no other
# user can open and hold. A wait longer than lock_wait's seconds names the
# holders and fails: a second run is told, not kept waiting in silence. The
# lock is the tool's alone: while "$3"... runs, bash keeps its descriptor on
# one that is closed at exec, so no program started keeps the lock after
# the tool ends. Call it plainly, not in a condition, so that set -e holds
# in "$3"...
with_root_lock() {
	local dir=$1 file=$1/$2 wait p owner mode
	shift 2
	wait=$(lock_wait) || return 1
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
	# Closing 9 for the command has bash keep it meanwhile on a descriptor
	# above 9 that it marks close-on-exec, and give it back after.
	"$@" 9<&-
	local status=$?
	exec 9<&-
	return "$status"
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

# The step timer of a run whose lines begin "$1: ": timer_start PREFIX
# starts it; step_done NAME then prints "PREFIX: NAME: N s", N the seconds
# since the step before ended or the timer started, and leaves in step_from
# and step_secs when the step began (from the start) and how long it took.
timer_start() {
	timer_prefix=$1 timer_began=$SECONDS timer_last=$SECONDS
}
step_done() {
	# shellcheck disable=SC2034 # for a caller's table of steps
	step_from=$((timer_last - timer_began)) step_secs=$((SECONDS - timer_last))
	timer_last=$SECONDS
	echo "$timer_prefix: $1: $step_secs s"
}

# README's demo command, run in the checkout that is the current folder
# with its input at an end, which at the menu prompt ends it with status 0;
# a step of the timer, and any other status named and failed.
readme_demo() {
	local demo status=0
	demo=$(tools/readme-command 1)
	echo "== $demo"
	bash -c "$demo" </dev/null || status=$?
	echo  # the menu's prompt has no line feed
	if [ "$status" -ne 0 ]; then
		echo "$timer_prefix: demo command: status $status"
		return 1
	fi
	step_done "demo command"
}

# README's test command, run there, its output also in the file $1; a step
# of the timer.
readme_tests() {
	local command
	command=$(tools/readme-command 2)
	echo "== $command"
	bash -c "$command" 2>&1 | tee "$1" || return
	step_done "test command"
}
