#!/usr/bin/env bash
# quorla's start-up against its floor, in the same run: `quorla --version` and
# `quorla --help` beside a program that does nothing, linked to the same screen
# libraries (build/bench/startup_reference). The three are started in turn,
# RUNS rounds, so that each sees the same load. Prints the median time of a
# start of each, their peak memory, the shared objects each maps, quorla over
# the floor, and --help over --version (the help lists the code pages the
# installed console fonts draw whole, so it reads their Unicode tables).
# Usage: bench/startup_bench.sh [QUORLA] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
runs=${2:-200}
reference=$top/build/bench/startup_reference
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each start timed alone; the order within a round turns, so that none always comes first.
names=(version help reference)
for round in $(seq "$runs"); do
	for i in 0 1 2; do
		name=${names[$(((round + i) % 3))]}
		case $name in
		version) command=("$quorla" --version) ;;
		help) command=("$quorla" --help) ;;
		reference) command=("$reference" --version) ;;
		esac
		start=$(date +%s%N)
		"${command[@]}" >/dev/null
		echo $(($(date +%s%N) - start)) >>"$work/$name"
	done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] / 1e6 }'; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
objects() { LD_TRACE_LOADED_OBJECTS=1 "$1" | wc -l; }
v_ms=$(median "$work/version")
h_ms=$(median "$work/help")
r_ms=$(median "$work/reference")
v_kb=$(peak "$quorla" --version)
h_kb=$(peak "$quorla" --help)
r_kb=$(peak "$reference" --version)
line() { awk -v n="$1" -v t="$2" -v k="$3" -v o="$4" 'BEGIN { printf "%-16s %8.2f ms %8.1f MiB %4d shared objects\n", n, t, k / 1024, o }'; }
line "quorla --version" "$v_ms" "$v_kb" "$(objects "$quorla")"
line "quorla --help" "$h_ms" "$h_kb" "$(objects "$quorla")"
line floor "$r_ms" "$r_kb" "$(objects "$reference")"
awk -v a="$v_ms" -v b="$r_ms" -v c="$v_kb" -v d="$r_kb" -v h="$h_ms" 'BEGIN {
	printf "quorla --version over the floor: time %.2fx, memory %.2fx (median of '"$runs"' starts each)\n", a / b, c / d
	printf "quorla --help over --version: time %.2fx\n", h / a
}'
