#!/usr/bin/env bash
# quorla's WebM of the sample at twice the size against vpxenc's realtime VP9
# on the same frames, in the same run: time, speed against the VGA's real
# time, size and peak memory of each, and quorla's over vpxenc's. vpxenc runs
# twice: with 4 threads on 4 tile columns, and on one thread with one tile,
# libvpx's least memory at this size and its fastest where waking a thread
# costs more than the thread's share of a frame.
# Usage: bench/webm_bench.sh [QUORLA] [CPUS]
#   CPUS: run both on these cores alone (taskset -c CPUS), e.g. 0,1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
frames_tool=$top/build/bench/record_frames
pin=()
[ -n "${2:-}" ] && pin=(taskset -c "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v vpxenc >/dev/null || { echo "vpxenc is missing (scripts/setup installs vpx-tools)" >&2; exit 1; }
doc=$top/examples/quorla.doc

# The frames quorla's recording takes, written once, outside the timing.
"$frames_tool" "$doc" </dev/null > "$work/frames.y4m"
frames=$(( ($(stat -c %s "$work/frames.y4m") - $(head -1 "$work/frames.y4m" | wc -c)) / (1440 * 800 * 3 / 2 + 6) ))

measure() {
	local name=$1 out=$2
	shift 2
	/usr/bin/time -f '%e %M' -o "$work/time" "${pin[@]}" "$@" </dev/null >/dev/null 2>"$work/err" ||
		{ cat "$work/err" >&2; exit 1; }
	read -r seconds peak < "$work/time"
	awk -v n="$name" -v f="$frames" -v t="$seconds" -v b="$(stat -c %s "$out")" -v m="$peak" 'BEGIN {
		printf "%-8s %6d frames %7.2f s %6.1fx real time %8.2f MB  peak %4d MB\n", n, f, t, f / 70.086 / t, b / 1048576, m / 1024
	}'
	echo "$seconds $peak" > "$work/$name"
}
measure quorla "$work/q.webm" "$quorla" --record="$work/q.webm" "$doc"
measure vpxenc "$work/v.webm" vpxenc --codec=vp9 --rt --cpu-used=9 --threads=4 --tile-columns=2 --row-mt=1 \
	--lag-in-frames=0 --end-usage=q --cq-level=20 -q -o "$work/v.webm" "$work/frames.y4m"
measure vpxenc1 "$work/v1.webm" vpxenc --codec=vp9 --rt --cpu-used=9 --threads=1 --tile-columns=0 \
	--lag-in-frames=0 --end-usage=q --cq-level=20 -q -o "$work/v1.webm" "$work/frames.y4m"
read -r q_time q_peak < "$work/quorla"
for reference in vpxenc vpxenc1; do
	read -r v_time v_peak < "$work/$reference"
	awk -v r="$reference" -v a="$q_time" -v b="$v_time" -v c="$q_peak" -v d="$v_peak" 'BEGIN {
		printf "quorla over %-7s time %.3fx, peak memory %.2fx\n", r ":", a / b, c / d
	}'
done
