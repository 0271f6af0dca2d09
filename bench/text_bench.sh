#!/usr/bin/env bash
# The cost of --text: how soon a generated text file of SIZE MB (1024 by
# default) starts rolling, and the peak memory, against a small file; then a
# whole headless roll of each, and of the same lines already in code page 437
# with CR LF ends, read without the conversion.
# Usage: bench/text_bench.sh [QUORLA] [SIZE-MB]
set -euo pipefail
quorla=$(realpath "${1:-build/quorla}")
size_mb=${2:-1024}
work=$(mktemp -d)
trap 'exec 3>&- 4<&-; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT

# Lines of UTF-8 with LF ends and characters code page 437 has, and one it has not.
line='quorla rolls this line up the screen: café, ░▒▓ shades, π and — a dash.'
printf '%s\n' "$line" "$line" "$line" > "$work/small.txt"
{ yes "$line" || true; } | head -c "$((size_mb * 1024 * 1024))" > "$work/big.txt"
# The same lines as the reader reads them without --text, for the rolls without the conversion.
cp437_line=$(printf '%s' "$line" | iconv -f UTF-8 -t CP437//TRANSLIT)
printf '%s\r\n' "$cp437_line" "$cp437_line" "$cp437_line" > "$work/small.doc"
{ yes "$cp437_line"$'\r' || true; } | head -c "$((size_mb * 1024 * 1024))" > "$work/big.doc"

now() { date +%s.%N; }

# Seconds from the start until the reader stops at its first key point (frame 16,
# where a space pauses it and the trace is written out), and the peak memory then.
first_key_point() {
	local file=$1 options=$2
	rm -f "$work/keys" "$work/trace"
	mkfifo "$work/keys" "$work/trace"
	exec 3<>"$work/keys"
	printf ' ' >&3
	local start pid end
	start=$(now)
	"$quorla" --display=none --trace="$work/trace" $options "$file" <&3 &
	pid=$!
	exec 4<"$work/trace"
	until grep -q ' key 20$' <&4; do :; done
	end=$(now)
	local peak
	peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
	kill "$pid"
	wait "$pid" 2>/dev/null || true
	exec 3>&- 4<&-
	printf '%-28s first key point %6.1f ms, peak memory %6d KB\n' "$(basename "$file") $options" \
		"$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) * 1000 }')" "$peak"
}

# A whole roll with no keys: seconds, MB/s of the document and peak memory.
whole_roll() {
	local file=$1 options=$2
	local bytes seconds peak
	bytes=$(stat -c %s "$file")
	/usr/bin/time -f '%e %M' -o "$work/time" "$quorla" --display=none $options "$file" </dev/null
	read -r seconds peak < "$work/time"
	printf '%-28s whole roll %7.2f s, %7.1f MB/s, peak memory %6d KB\n' "$(basename "$file") $options" \
		"$seconds" "$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { print b / 1048576 / (s + 0.001) }')" "$peak"
}

echo "quorla: $quorla; big.txt: $size_mb MB"
for file in small.txt big.txt; do
	first_key_point "$work/$file" --text
done
for name in small big; do
	whole_roll "$work/$name.txt" --text
	whole_roll "$work/$name.doc" ""
done
