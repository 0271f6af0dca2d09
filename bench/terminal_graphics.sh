#!/usr/bin/env bash
# The picture in pixels in real terminals on a private Xvfb: a real-time roll
# in xterm as a VT340 (sixel) and in kitty (kitty graphics, Mesa's software
# GL), a scan line a frame and 16: frames written a second, bytes written a
# second, the CPU share of one core of quorla and of the terminal, and the
# rate of the emulated clock (from the trace: the frame of the Esc over the
# time it took), which must stay at 70.086 Hz however few frames the terminal takes.
# The terminal paces the frames, so quorla's CPU is also given a frame written.
# Each roll is paired with its floor in the same terminal: byte_floor writes
# the bytes quorla wrote (captured while the frames are counted) at quorla's
# frame rate, with plain writes, and drains the answers; the ratio of
# quorla's CPU a frame to the floor's follows. A reference quorla (another
# build, such as main's) runs beside it, each roll right after quorla's,
# with its own floor, and the ratio of the two CPU figures follows.
# Usage: bench/terminal_graphics.sh [QUORLA] [SECONDS] [REFERENCE]
#   Each figure is taken over SECONDS (default 10); the bytes of a frame are
#   measured apart, over 5 seconds with strace attached, so that its cost is
#   not in the CPU figures, and give the frames written in those SECONDS.
#   BYTE_FLOOR names the floor's writer (default build/bench/byte_floor);
#   TERMINALS the terminals to run in (default "kitty xterm").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
seconds=${2:-10}
reference=${3:-}
[ -z "$reference" ] || reference=$(realpath "$reference")
byte_floor=$(realpath "${BYTE_FLOOR:-$top/build/bench/byte_floor}")

# shellcheck source=terminal_screen.sh
. "$top/bench/terminal_screen.sh"

# CPU time in ns, summed over a process's threads: the clock ticks of
# /proc/PID/stat come 100 a second, too coarse for a figure of 1% of a core.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%.0f\n", ns }'; }
ns=1000000000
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
	start=$(now); c0=$(cpu_ns "$pid"); t0=$(cpu_ns "$terminal_pid"); w0=$(written "$pid")
	sleep "$seconds"
	end=$(now); c1=$(cpu_ns "$pid"); t1=$(cpu_ns "$terminal_pid"); w1=$(written "$pid")

	# A frame starts with a new kitty image, or with a move of the cursor to the
	# picture's corner before its sixel image or kitty placement.
	timeout 5 strace -p "$pid" -e trace=write -e write=all -e signal=none -s 48 -o "$work/writes" 2>/dev/null || true
	local frames frame_bytes
	frames=$(grep -c -e 'write([0-9]*, "\\33\[[0-9]*;[0-9]*H\\33[P_]' \
		-e 'write([0-9]*, "\\33\[[0-9]*;[0-9]*H\\33\[48;2;[0-9;]*m\\33P' -e 'write([0-9]*, "\\33_Ga=[tf]' "$work/writes" || true)
	frame_bytes=$(awk -v frames="$frames" '/^write\(/ && $NF ~ /^[0-9]+$/ { bytes += $NF }
		END { if (frames > 0) printf "%.0f", bytes / frames; else print 0 }' "$work/writes")
	capture "$work/writes" "$work/stream" >"$work/stream_size"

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
	    -v t0="$t0" -v t1="$t1" -v w0="$w0" -v w1="$w1" -v frame_bytes="$frame_bytes" -v ns_per_s="$ns" -v clock="$clock" \
	    -v out="$work/per_frame" 'BEGIN {
		wall = e - s
		fps = frame_bytes > 0 ? (w1 - w0) / frame_bytes / wall : 0
		cpu = (c1 - c0) / ns_per_s / wall
		per_frame = fps > 0 ? 1e6 * cpu / fps : 0
		printf "%-9s %-5s step %2d: %5.1f frames/s written, %8.1f KB/s (%6.0f B a frame), quorla %5.2f%% of a core, %4.0f us a frame, %s %6.2f%%; emulated clock %s Hz\n",
		       name, term, step, fps, (w1 - w0) / wall / 1000, frame_bytes, 100 * cpu, per_frame, term, 100 * (t1 - t0) / ns_per_s / wall, clock
		printf "%.6f %.1f %.2f\n", cpu, per_frame, fps > out
	}'
}

# capture WRITES STREAM: the bytes of the writes strace dumped, as far as each went out, in STREAM.
capture() {
	python3 - "$1" "$2" <<'PYTHON'
import re, sys
out = bytearray()
want = 0   # bytes of the current write that went out and are still to be taken
with open(sys.argv[1], errors="replace") as writes:
    for line in writes:
        if line.startswith("write("):
            done = re.search(r"= (-?[0-9]+)", line)
            want = max(0, int(done.group(1))) if done else 0
        elif line.startswith(" | ") and want > 0:
            row = bytes.fromhex(line[10:59].replace(" ", ""))[:want]
            out += row
            want -= len(row)
open(sys.argv[2], "wb").write(out)
print(out.count(b"\x1b[c"), len(out))
PYTHON
}

# floor TERMINAL STEP FRAMES_PER_SECOND QUORLA_PER_FRAME: the captured stream
# written at that rate by byte_floor: the frames it wrote a second, its CPU a
# frame, and the ratio quorla's CPU a frame is of it.
floor() {
	local terminal=$1 step=$2 fps=$3 per_frame=$4
	rm -f "$work/pid"
	cat >"$work/run.sh" <<SCRIPT
echo \$\$ > "$work/pid"
exec "$byte_floor" "$work/stream" "$fps" $((seconds + 2))
SCRIPT
	start_terminal "$terminal"
	local pid c0 c1 w0 w1 start end stream_frames stream_bytes
	read -r stream_frames stream_bytes <"$work/stream_size"
	pid=$(cat "$work/pid")
	sleep 1
	start=$(now); c0=$(cpu_ns "$pid"); w0=$(written "$pid")
	sleep "$seconds"
	end=$(now); c1=$(cpu_ns "$pid"); w1=$(written "$pid")
	kill "$terminal_pid" 2>/dev/null || true
	wait "$terminal_pid" 2>/dev/null || true
	terminal_pid=
	awk -v term="$terminal" -v step="$step" -v s="$start" -v e="$end" -v c0="$c0" -v c1="$c1" -v ns_per_s="$ns" \
	    -v w0="$w0" -v w1="$w1" -v frames="$stream_frames" -v bytes="$stream_bytes" -v quorla="$per_frame" 'BEGIN {
		wall = e - s
		cpu = (c1 - c0) / ns_per_s / wall
		fps = bytes > 0 ? (w1 - w0) / (bytes / frames) / wall : 0
		per_frame = fps > 0 ? 1e6 * cpu / fps : 0
		printf "%-9s %-5s step %2d: %5.1f frames/s of the same bytes by a plain writer, %4.0f us a frame; quorla / floor a frame %.2f\n",
		       "floor", term, step, fps, per_frame, (per_frame > 0 ? quorla / per_frame : 0)
	}'
}

for terminal in ${TERMINALS:-kitty xterm}; do
	for presses in 0 4; do
		bench quorla "$quorla" "$terminal" "$presses"
		read -r cpu per_frame fps <"$work/per_frame"
		floor "$terminal" $((1 << presses)) "$fps" "$per_frame"
		[ -n "$reference" ] || continue
		bench reference "$reference" "$terminal" "$presses"
		read -r reference_cpu reference_per_frame reference_fps <"$work/per_frame"
		floor "$terminal" $((1 << presses)) "$reference_fps" "$reference_per_frame"
		awk -v a="$cpu" -v b="$reference_cpu" -v fa="$per_frame" -v fb="$reference_per_frame" 'BEGIN {
			printf "%-9s quorla / reference: CPU share %.2f, CPU a frame %.2f\n", "", (b > 0 ? a / b : 0), (fb > 0 ? fa / fb : 0)
		}'
	done
done
