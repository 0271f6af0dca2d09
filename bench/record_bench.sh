#!/usr/bin/env bash
# Recording speed against the VGA's real time, file size and peak memory of
# quorla --record, for each format, on the sample document and on a 1 MB one,
# at 1 and at 16 scan lines a frame.
# Usage: bench/record_bench.sh [QUORLA] [ROWS]
#   ROWS: the 1 MB document is recorded for this many rows (default 1000), then Esc.
#   ONE_CORE=N also records the sample on core N alone (taskset).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
rows=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$top/bench/megabyte_doc.sh" > "$work/megabyte.doc"

# Keys: "+" four times for 16 scan lines a frame; for the long document, as many
# keys that do nothing (one taken a row) and then Esc.
keys() {
	local plus=$1 stop=$2
	{ [ "$plus" = 16 ] && printf '++++'; [ "$stop" -gt 0 ] && { head -c "$stop" /dev/zero | tr '\0' 'x'; printf '\033'; }; true; } > "$work/keys"
}

printf '%-10s %-5s %-5s %-9s %8s %9s %10s %9s %10s\n' document step cores format frames "VGA s" "record s" speed size
run() {
	local doc=$1 name=$2 step=$3 stop=$4 format=$5 cores=$6
	keys "$step" "$stop"
	local pin=()
	[ "$cores" = all ] || pin=(taskset -c "$cores")
	frames=$("$quorla" --display=none --trace=/dev/stdout "$doc" < "$work/keys" | grep -c ' frame ')
	/usr/bin/time -f '%e %M' -o "$work/time" "${pin[@]}" "$quorla" --record="$work/out.$format" "$doc" < "$work/keys" 2>/dev/null
	read -r seconds peak < "$work/time"
	awk -v d="$name" -v s="$step" -v c="$cores" -v f="$format" -v n="$frames" -v t="$seconds" \
		-v b="$(stat -c %s "$work/out.$format")" -v m="$peak" 'BEGIN {
		vga = n / 70.086
		printf "%-10s %-5s %-5s %-9s %8d %9.1f %10.2f %8.1fx %8.2f MB  peak %d MB\n", d, s, c, f, n, vga, t, vga / t, b / 1048576, m / 1024
	}'
	rm -f "$work/out.$format"
}
for format in gif mp4 webm; do
	for step in 1 16; do
		run "$top/examples/quorla.doc" sample "$step" 0 "$format" all
		run "$work/megabyte.doc" 1MB "$step" "$rows" "$format" all
	done
	[ -n "${ONE_CORE:-}" ] && run "$top/examples/quorla.doc" sample 1 0 "$format" "$ONE_CORE"
done
