#!/usr/bin/env bash
# The cost of putting rows in the order they are seen: --export of SIZE MB (64
# by default) of English, Hebrew and Arabic text, paired in the same run with
# REFERENCE (another build of quorla, such as one from before the reordering)
# where one is given. Prints seconds and MB/s for each, the best of three.
# Usage: bench/right_to_left_bench.sh [QUORLA] [SIZE-MB] [REFERENCE]
set -euo pipefail
quorla=$(realpath "${1:-build/quorla}")
size_mb=${2:-64}
reference=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT

# language | a line, numbers and a Latin word inside
lines='
English | quorla rolls this line up the screen, 25 rows at a time, café — and more.
Hebrew  | שלום עולם! זוהי שורה של quorla, גרסה 2.5, שנגללת מלמטה למעלה (כמו כתוביות).
Arabic  | مرحبا بالعالم! هذا سطر من quorla، الإصدار 2.5، يتحرك من الأسفل إلى الأعلى.
'
while IFS='|' read -r language line; do
	language=$(echo $language)
	{ yes "$line" || true; } | head -c "$((size_mb * 1024 * 1024))" > "$work/$language.txt"
done < <(grep -v '^$' <<<"$lines" | sed 's/ *| */|/')

# The best of three exports' seconds.
best_seconds() {
	local program=$1 file=$2 best= i start end took
	for i in 1 2 3; do
		start=$(date +%s.%N)
		"$program" --export="$work/out.doc" -t "$file" 2>"$work/said"
		# The word each export ends with would break up the table.
		grep -v '^quorla: wrote ' "$work/said" >&2 || true
		end=$(date +%s.%N)
		took=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
		best=$(awk -v t="$took" -v b="${best:-$took}" 'BEGIN { print t < b ? t : b }')
	done
	echo "$best"
}

printf '%-10s %-8s %9s %9s\n' program language seconds MB/s
for language in English Hebrew Arabic; do
	for program in "$quorla" ${reference:+"$reference"}; do
		name=$([ "$program" = "$quorla" ] && echo quorla || echo reference)
		seconds=$(best_seconds "$program" "$work/$language.txt")
		printf '%-10s %-8s %9.3f %9.1f\n' "$name" "$language" "$seconds" "$(awk -v m="$size_mb" -v s="$seconds" 'BEGIN { print m / s }')"
	done
done
