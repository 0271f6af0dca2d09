#!/usr/bin/env bash
# Checks that the DOS programs are built with their toolchain's flags only:
# every compile command of their build is for 16-bit code, and no flag of
# the host build (its CMAKE_<LANG>_FLAGS, the build type's, the linker's)
# appears anywhere in that build's rules.
#
#   own_flags_test.sh COM_BINARY_DIR HOST_FLAGS...
set -euo pipefail
com_build=$1
shift

fail()
{
	echo "FAIL: $*" >&2
	exit 1
}

commands=$com_build/compile_commands.json
rules=$com_build/build.ninja
[ -f "$commands" ] && [ -f "$rules" ] || fail "no build of the DOS programs in $com_build"

count=$(grep -c '"command"' "$commands")
[ "$count" -gt 0 ] || fail "no compile commands in $commands"
with_m16=$(grep '"command"' "$commands" | grep -c -- ' -m16 ' || true)
[ "$with_m16" -eq "$count" ] || fail "only $with_m16 of $count compile commands are for 16-bit code"

# The host's flags, one word at a time, against every word of the build's rule file and commands.
words=$(tr -s ' \t"' '\n\n\n' < "$rules"; tr -s ' \t"' '\n\n\n' < "$commands")
checked=0
for flag in "$@"; do
	[ -n "$flag" ] || continue
	checked=$((checked + 1))
	if grep -qxF -- "$flag" <<< "$words"; then
		fail "the host's flag $flag reaches the DOS build"
	fi
done
echo "PASS: $count compile commands for 16-bit code; none of the host's $checked flags in them"
