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
