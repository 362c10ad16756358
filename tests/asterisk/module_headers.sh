#!/bin/sh
# The headers of an Asterisk release tarball, enough to compile the test
# module without configuring or building the server: include/ as the
# tarball has it, the configure template as autoconfig.h with the four
# features that the module's headers cannot do without, which every glibc
# system has, and a build options header that names no option.
# Usage: module_headers.sh TARBALL DIR (the headers land in DIR/include)
set -eu
tarball=$1 dir=$2

rm -rf "$dir"
mkdir -p "$dir"
tar -xzf "$tarball" -C "$dir" --strip-components=1 --wildcards '*/include/*'
h="$dir/include/asterisk"
[ -r "$h/autoconfig.h.in" ] || { echo "module_headers: $tarball has no include/asterisk/autoconfig.h.in" >&2; exit 1; }
sed -E 's/^#undef (HAVE_ARPA_INET_H|HAVE_C_ATOMICS|HAVE_LOCALE_T_IN_LOCALE_H|HAVE_STRTOQ)$/#define \1 1/' \
	"$h/autoconfig.h.in" >"$h/autoconfig.h"
[ "$(grep -c '^#define HAVE_' "$h/autoconfig.h")" -eq 4 ] ||
	{ echo "module_headers: $h/autoconfig.h.in lacks one of the four features" >&2; exit 1; }
printf '#define AST_BUILDOPT_SUM ""\n' >"$h/buildopts.h"
