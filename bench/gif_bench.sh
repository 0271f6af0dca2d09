#!/usr/bin/env bash
# The GIF quorla records against the same file through gifsicle -O3, in the
# same run: on the sample and on the first ROWS rows of a 1 MB document, a
# scan line a frame. Prints quorla's time and size, gifsicle's, and their ratios.
# Usage: bench/gif_bench.sh [QUORLA] [ROWS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
rows=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v gifsicle >/dev/null || { echo "gifsicle is missing (scripts/setup installs it)" >&2; exit 1; }

"$top/bench/megabyte_doc.sh" > "$work/megabyte.doc"
: > "$work/none"
head -c "$rows" /dev/zero | tr '\0' x > "$work/rows"
printf '\033' >> "$work/rows"

seconds() { awk '{ print $1 }' "$work/time"; }
printf '%-10s %10s %12s %10s %12s %8s %8s\n' document "quorla s" "quorla B" "gifsicle s" "gifsicle B" "size" "time"
bench() {
	local name=$1 doc=$2 keys=$3
	/usr/bin/time -f '%e' -o "$work/time" "$quorla" --record="$work/q.gif" "$doc" < "$keys" 2>/dev/null
	local q_time q_size g_time g_size
	q_time=$(seconds)
	q_size=$(stat -c %s "$work/q.gif")
	/usr/bin/time -f '%e' -o "$work/time" gifsicle -O3 "$work/q.gif" -o "$work/g.gif" 2>/dev/null
	g_time=$(seconds)
	g_size=$(stat -c %s "$work/g.gif")
	awk -v n="$name" -v qt="$q_time" -v qs="$q_size" -v gt="$g_time" -v gs="$g_size" 'BEGIN {
		printf "%-10s %10.2f %12d %10.2f %12d %7.4fx %7.3fx\n", n, qt, qs, gt, gs, qs / gs, qt / gt
	}'
	rm -f "$work/q.gif" "$work/g.gif"
}
bench sample "$top/examples/quorla.doc" "$work/none"
bench "${rows}rows" "$work/megabyte.doc" "$work/rows"
echo "size: quorla's bytes over gifsicle's; time: quorla's recording over gifsicle's optimising alone"
