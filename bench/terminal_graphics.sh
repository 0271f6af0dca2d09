#!/usr/bin/env bash
# The picture in pixels in real terminals on a private Xvfb: a real-time roll
# in xterm as a VT340 (sixel) and in kitty (kitty graphics, Mesa's software
# GL), a scan line a frame and 16: frames written a second, bytes written a
# second, the CPU share of one core of quorla and of the terminal, and the
# rate of the emulated clock (from the trace: the frame of the Esc over the
# time it took), which must stay at 70.086 Hz however few frames the terminal takes.
# The terminal paces the frames, so quorla's CPU is also given a frame written.
# A reference quorla (another build, such as main's) runs beside it, each roll
# right after quorla's, and the ratio of the two CPU figures follows.
# Usage: bench/terminal_graphics.sh [QUORLA] [SECONDS] [REFERENCE]
#   Each figure is taken over SECONDS (default 10); the bytes of a frame are
#   measured apart, over 5 seconds with strace attached, so that its cost is
#   not in the CPU figures, and give the frames written in those SECONDS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
seconds=${2:-10}
reference=${3:-}
[ -z "$reference" ] || reference=$(realpath "$reference")

# shellcheck source=terminal_screen.sh
. "$top/bench/terminal_screen.sh"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
written() { awk '/^wchar/ { print $2 }' "/proc/$1/io"; }
now() { date +%s.%N; }

# bench NAME QUORLA TERMINAL PLUS_PRESSES: one line of figures; the CPU a frame, in µs, in $work/per_frame
bench() {
	local name=$1 program=$2 terminal=$3 presses=$4
	rm -f "$work/pid"
	cat >"$work/run.sh" <<SCRIPT
cd "$work/doc"
echo \$\$ > "$work/pid"
exec env PC_DISPLAY=terminal PC_TRACE="$work/trace" "$program"
SCRIPT
	start_terminal "$terminal"
	local pid began
	pid=$(cat "$work/pid")
	began=$(now)
	sleep 3
	for _ in $(seq 1 "$presses"); do xdotool mousemove 300 300 key plus; done
	sleep 1

	local start end c0 c1 t0 t1 w0 w1
	start=$(now); c0=$(cpu_ticks "$pid"); t0=$(cpu_ticks "$terminal_pid"); w0=$(written "$pid")
	sleep "$seconds"
	end=$(now); c1=$(cpu_ticks "$pid"); t1=$(cpu_ticks "$terminal_pid"); w1=$(written "$pid")

	# A frame starts with a new kitty image, or with a move of the cursor to the
	# picture's corner before its sixel image or kitty placement.
	timeout 5 strace -p "$pid" -e trace=write -e signal=none -s 48 -o "$work/writes" 2>/dev/null || true
	local frames frame_bytes
	frames=$(grep -c -e 'write([0-9]*, "\\33\[[0-9]*;[0-9]*H\\33[P_]' \
		-e 'write([0-9]*, "\\33\[[0-9]*;[0-9]*H\\33\[48;2;[0-9;]*m\\33P' -e 'write([0-9]*, "\\33_Ga=[tf]' "$work/writes" || true)
	frame_bytes=$(awk -v frames="$frames" '/^write\(/ && $NF ~ /^[0-9]+$/ { bytes += $NF }
		END { if (frames > 0) printf "%.0f", bytes / frames; else print 0 }' "$work/writes")

	xdotool mousemove 300 300 key Escape
	local ended
	ended=$(now)
	for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
	# The emulated clock's rate over the whole run, from the frame of the Esc in the trace.
	local clock
	clock=$(awk -v b="$began" -v e="$ended" '/ key 1b$/ { printf "%.1f", $1 / (e - b); exit }' "$work/trace")
	kill "$terminal_pid" 2>/dev/null || true
	wait "$terminal_pid" 2>/dev/null || true
	terminal_pid=

	awk -v name="$name" -v term="$terminal" -v step=$((1 << presses)) -v s="$start" -v e="$end" -v c0="$c0" -v c1="$c1" \
	    -v t0="$t0" -v t1="$t1" -v w0="$w0" -v w1="$w1" -v frame_bytes="$frame_bytes" -v hz="$ticks" -v clock="$clock" \
	    -v out="$work/per_frame" 'BEGIN {
		wall = e - s
		fps = frame_bytes > 0 ? (w1 - w0) / frame_bytes / wall : 0
		cpu = (c1 - c0) / hz / wall
		per_frame = fps > 0 ? 1e6 * cpu / fps : 0
		printf "%-9s %-5s step %2d: %5.1f frames/s written, %8.1f KB/s (%6.0f B a frame), quorla %5.2f%% of a core, %4.0f us a frame, %s %6.2f%%; emulated clock %s Hz\n",
		       name, term, step, fps, (w1 - w0) / wall / 1000, frame_bytes, 100 * cpu, per_frame, term, 100 * (t1 - t0) / hz / wall, clock
		printf "%.6f %.1f\n", cpu, per_frame > out
	}'
}

for terminal in kitty xterm; do
	for presses in 0 4; do
		bench quorla "$quorla" "$terminal" "$presses"
		[ -n "$reference" ] || continue
		read -r cpu per_frame <"$work/per_frame"
		bench reference "$reference" "$terminal" "$presses"
		read -r reference_cpu reference_per_frame <"$work/per_frame"
		awk -v a="$cpu" -v b="$reference_cpu" -v fa="$per_frame" -v fb="$reference_per_frame" 'BEGIN {
			printf "%-9s quorla / reference: CPU share %.2f, CPU a frame %.2f\n", "", (b > 0 ? a / b : 0), (fb > 0 ? fa / fb : 0)
		}'
	done
done
