#!/usr/bin/env bash
# Frame pacing of the window on Windows under wine, beside the window on X in
# the same run and on the same private Xvfb: window_frames rolls a screen of
# text for FRAMES frames (default 1,000) through each window frontend, the
# Win32 one (build-windows, under wine) and the SDL one (build, natively), and
# this reports the intervals between frames (mean, sd, p99, max, frames lost:
# an interval over one and a half frames), the processor time of each program
# and of the X server while it ran, and, under wine, of the wine server too.
# Xvfb has no display to sync to: both are paced by their own 70.086 Hz timer.
# Usage: bench/windows_window.sh [FRAMES]   (after scripts/setup default and windows)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-1000}
linux=${LINUX_FRAMES:-$top/build/bench/window_frames}
windows=${WINDOWS_FRAMES:-$top/build-windows/bench/windows/window_frames.exe}
work=$(mktemp -d)
xvfb_pid=
server_pid=
cleanup() {
	[ -n "$server_pid" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(head -1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY

# A prefix of the benchmark's own (linked from the tests' where they made one),
# with a wine server kept in the foreground so that its time can be read.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
prefix=$WINEPREFIX
if [ -f "$top/build-windows/wine/made" ] && cp -al "$top/build-windows/wine" "$prefix" 2>/dev/null; then
	:
else
	rm -rf "$prefix"
	wineboot --init >/dev/null 2>&1
fi
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -f -p >/dev/null 2>&1 &
server_pid=$!
wine cmd.exe /c exit >/dev/null 2>&1
# A new prefix's services are still starting for a while: a short run first lets them settle.
wine "$windows" 140 >/dev/null

# A process's processor time so far, in clock ticks: user and system.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
seconds() { awk -v t="$1" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'; }

# measure NAME COMMAND...: runs the command and prints its figures on one line.
measure() {
	local name=$1
	shift
	local x_before wine_before
	x_before=$(ticks "$xvfb_pid")
	wine_before=$(ticks "$server_pid")
	/usr/bin/time -f '%U %S %e' -o "$work/time" "$@" "$frames" >"$work/intervals"
	local x_s wine_s user sys elapsed
	x_s=$(seconds $(($(ticks "$xvfb_pid") - x_before)))
	wine_s=$(seconds $(($(ticks "$server_pid") - wine_before)))
	read -r user sys elapsed <"$work/time"
	sort -n "$work/intervals" | awk -v name="$name" -v user="$user" -v sys="$sys" -v elapsed="$elapsed" \
		-v x="$x_s" -v wine="$wine_s" '
		# The Windows program writes its lines with CR LF: each number is taken by its value.
		{ v = $1 + 0; d[++n] = v; sum += v; squares += v * v }
		END {
			frame = 1e9 / 70.086
			for (i = 1; i <= n; i++)
				if (d[i] > 1.5 * frame) lost++
			mean = sum / n
			printf "%-24s %6d %8.3f %6.3f %7.3f %7.3f %5d   %5.3f %5.3f %5.3f\n", name, n, mean / 1e6,
				sqrt(squares / n - mean * mean) / 1e6, d[int(n * 0.99) + 1] / 1e6, d[n] / 1e6, lost,
				(user + sys) / elapsed, x / elapsed, wine / elapsed
		}'
}

printf "%-24s %6s %8s %6s %7s %7s %5s   %5s %5s %5s\n" "window" intervals "mean ms" "sd ms" "p99 ms" "max ms" lost \
	"cores" "X" "wine"
measure "X, SDL (reference)" "$linux"
measure "Windows, Win32, wine" wine "$windows"
echo "(a VGA frame is $(awk 'BEGIN { printf "%.3f", 1e3 / 70.086 }') ms; cores: the program's processor time over its run)"
