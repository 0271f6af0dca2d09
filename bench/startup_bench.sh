#!/usr/bin/env bash
# quorla's start-up against its floor, in the same run: `quorla --version`
# beside a program that does nothing, linked to the same screen libraries
# (build/bench/startup_reference). Prints the median time of RUNS starts of
# each, taken in turn, their peak memory, the shared objects each maps, and
# quorla's over the floor.
# Usage: bench/startup_bench.sh [QUORLA] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
runs=${2:-200}
reference=$top/build/bench/startup_reference
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each start timed alone, the two programs in turn so that both see the same load.
for _ in $(seq "$runs"); do
	for name in quorla reference; do
		program=$quorla
		[ "$name" = reference ] && program=$reference
		start=$(date +%s%N)
		"$program" --version >/dev/null
		echo $(( $(date +%s%N) - start )) >> "$work/$name"
	done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] / 1e6 }'; }
peak() { /usr/bin/time -f %M "$1" --version 2>&1 >/dev/null | tail -1; }
objects() { LD_TRACE_LOADED_OBJECTS=1 "$1" | wc -l; }
q_ms=$(median "$work/quorla"); r_ms=$(median "$work/reference")
q_kb=$(peak "$quorla"); r_kb=$(peak "$reference")
line() { awk -v n="$1" -v t="$2" -v k="$3" -v o="$4" 'BEGIN { printf "%-10s %8.2f ms %8.1f MiB %4d shared objects\n", n, t, k / 1024, o }'; }
line quorla "$q_ms" "$q_kb" "$(objects "$quorla")"
line floor "$r_ms" "$r_kb" "$(objects "$reference")"
awk -v a="$q_ms" -v b="$r_ms" -v c="$q_kb" -v d="$r_kb" 'BEGIN {
	printf "quorla over the floor: time %.2fx, memory %.2fx (median of '"$runs"' starts each)\n", a / b, c / d
}'
