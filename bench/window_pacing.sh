#!/usr/bin/env bash
# Frame pacing of the window under a private Xvfb: rolls a document of about
# FRAMES frames (default 10,000) at one scan line a frame and reports the
# intervals between presents, frames missed or shown twice, CPU share, peak RSS
# and the time from start to the first frame, and what the X server itself
# spent taking the frames in.
# Xvfb has no display to sync to and no GPU: presents are paced by quorla's own
# 70.086 Hz timer, and any GL there is a software one, so the figures say
# nothing of vsync pacing or of the GPU path.
# Usage: bench/window_pacing.sh [FRAMES]   (after scripts/setup)
# QUORLA names another binary (default build/quorla); SCREEN the Xvfb screen
# (default 1024x768, where the window opens at its default size).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-10000}
quorla=${QUORLA:-$top/build/quorla}
screen=${SCREEN:-1024x768}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -shared -fPIC -o "$work/present_log.so" "$top/bench/present_log.c" -ldl

Xvfb -displayfd 3 -screen 0 ${screen}x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

# Each line takes 16 frames; the 26 blank rows of the drain follow the last.
lines=$(((frames + 15) / 16 - 26))
mkdir "$work/doc"
for i in $(seq 1 "$lines"); do
	printf 'Line %05d: the quick brown fox jumps over the lazy dog; 0123456789 +-*/ \xc9\xcd\xbb\r\n' "$i"
done >"$work/doc/quorla.doc"

# The server's processor time so far, in clock ticks: user and system.
server_ticks() { awk '{ print $14 + $15 }' "/proc/$xvfb_pid/stat"; }

cd "$work/doc"
server_before=$(server_ticks)
start_ns=$(date +%s%N)
PC_DISPLAY=window PC_TRACE="$work/trace" PRESENT_LOG="$work/presents" LD_PRELOAD="$work/present_log.so" \
	/usr/bin/time -f '%U %S %e %M' -o "$work/time" "$quorla" </dev/null
server_after=$(server_ticks)
read -r user sys elapsed rss_kb <"$work/time"
server_s=$(awk -v t=$((server_after - server_before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }')
shown=$(grep -c ' frame ' "$work/trace")
first_ns=$(sed -n 's/^first //p' "$work/presents")

# The intervals between presents, in nanoseconds, sorted.
tail -n +2 "$work/presents" | awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n >"$work/intervals"
presents=$(($(wc -l <"$work/presents") - 1))

awk -v shown="$shown" -v presents="$presents" -v user="$user" -v sys="$sys" -v elapsed="$elapsed" \
	-v rss="$rss_kb" -v server="$server_s" -v first="$(((first_ns - start_ns) / 1000))" '
	{ d[++n] = $1 }
	END {
		frame = 1e9 / 70.086
		for (i = 1; i <= n; i++) {
			if (d[i] > 1.5 * frame) late++
			if (d[i] < 0.5 * frame) early++
		}
		printf "emulated frames       %d\n", shown
		printf "presents              %d (%s)\n", presents, presents == shown ? "each frame exactly once" : "NOT one per frame"
		printf "interval median       %.3f ms (a VGA frame is %.3f ms)\n", d[int(n / 2) + 1] / 1e6, frame / 1e6
		printf "interval p99          %.3f ms\n", d[int(n * 0.99) + 1] / 1e6
		printf "interval max          %.3f ms\n", d[n] / 1e6
		printf "interval min          %.3f ms\n", d[1] / 1e6
		printf "late by half a frame  %d (a frame missed)\n", late + 0
		printf "early by half a frame %d (a frame shown twice)\n", early + 0
		printf "CPU share of one core %.2f %% (user %.2f s, system %.2f s, over %.2f s)\n", \
			100 * (user + sys) / elapsed, user, sys, elapsed
		printf "X server CPU share     %.2f %% (%.2f s; Xvfb copying the frames in)\n", 100 * server / elapsed, server
		printf "peak RSS              %.1f MiB\n", rss / 1024
		printf "start to first frame  %.1f ms\n", first / 1000
	}' "$work/intervals"
