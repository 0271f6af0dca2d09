#!/usr/bin/env bash
# Links QUORLA.COM's objects by its linker script with extra BSS: up to the
# last byte that leaves a 2 KB stack below offset 0x10000 the link succeeds,
# one byte more and it fails with the script's message.
#
#   fit_test.sh LD LINKER_SCRIPT OBJECT_LIST   (the objects' paths, one a line)
set -euo pipefail
ld=$1
script=$2
object_list=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail()
{
	echo "FAIL: $*" >&2
	exit 1
}

# link PAD: links the objects with PAD more bytes of BSS, last of all, into $tmp/com.elf.
link()
{
	printf '.section .bss.pad, "aw", @nobits\n.globl pad\npad: .skip %d\n.section .note.GNU-stack, "", @progbits\n' "$1" |
		as --32 -o "$tmp/pad.o"
	"$ld" -m elf_i386 -nostdlib --gc-sections --no-warn-rwx-segments -T "$script" \
		-u pad -o "$tmp/com.elf" "${objects[@]}" "$tmp/pad.o" \
		>"$tmp/ld.log" 2>&1
}

# end_of_image: the offset just past the BSS.
end_of_image()
{
	printf '%d' "0x$(nm "$tmp/com.elf" | awk '$3 == "_end" { print $1 }')"
}

mapfile -t objects < "$object_list"
[ ${#objects[@]} -gt 0 ] || fail "no objects listed in $object_list"
link 1 || fail "the program does not link: $(cat "$tmp/ld.log")"
base=$(($(end_of_image) - 1))
room=$((0x10000 - 2048 - base))
[ "$room" -gt 0 ] || fail "no room left at all (image ends at $base)"

link "$room" || fail "with $room bytes more the image should still fit: $(cat "$tmp/ld.log")"
[ "$(end_of_image)" -eq $((0x10000 - 2048)) ] || fail "the image ends at $(end_of_image), expected $((0x10000 - 2048))"

if link $((room + 1)); then
	fail "with $((room + 1)) bytes more the link should fail"
fi
grep -q "do not fit in the 64 KB segment" "$tmp/ld.log" || fail "the link failed for another reason: $(cat "$tmp/ld.log")"
echo "PASS: image ends at $base; the link fails past $room more bytes"
