#!/usr/bin/env bash
# Prints how much of its 64 KB segment QUORLA.COM takes: the file, the BSS
# (the block buffer and the reader's state), where the image ends, and the
# room left for the stack above it. Reads the build's ELF image.
#
#   bench/com_footprint.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
com=$build/QUORLA.COM
elf=$build/platform/pc/QUORLA.elf
[ -f "$com" ] && [ -f "$elf" ] || { echo "build QUORLA.COM first: cmake --build $build" >&2; exit 1; }

symbol() { printf '%d' "0x$(nm "$elf" | awk -v name="$1" '$3 == name { print $1 }')"; }
file_size=$(stat -c %s "$com")
bss=$(($(symbol __bss_end) - $(symbol __bss_start)))
end=$(symbol _end)
printf 'QUORLA.COM file          %6d bytes (code and data, loaded at 0x100)\n' "$file_size"
printf 'BSS                      %6d bytes\n' "$bss"
printf 'image ends at offset     %6d (0x%04X)\n' "$end" "$end"
printf 'room for the stack       %6d bytes (at least 2048 required)\n' $((0x10000 - end))
