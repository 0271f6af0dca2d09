#!/usr/bin/env bash
# The picture in pixels over a slow link: quorla in kitty and in xterm as a
# VT340 under a private Xvfb, through slow_link (a relay of the tests that
# limits the bytes a second and delays each way, as SSH over a slow network
# does), at a few link speeds with 50 ms each way, a scan line a frame. For
# each: the frames the terminal got a second, how far behind the picture
# reached it (the lag: from quorla writing a frame to the terminal getting
# it, the largest and the mean), and the emulated clock's rate. A reference
# quorla (another build, such as main's) runs beside it on the same links.
# Usage: bench/terminal_link.sh [QUORLA] [REFERENCE] [SECONDS]
#   SECONDS (default 8) is how long each roll runs; SLOW_LINK names the relay
#   (default build/tests/terminal/pixels/slow_link); TERMINALS the terminals
#   to run in (default "kitty xterm").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
reference=${2:-}
[ -z "$reference" ] || reference=$(realpath "$reference")
seconds=${3:-8}
slow_link=$(realpath "${SLOW_LINK:-$top/build/tests/terminal/pixels/slow_link}")

# shellcheck source=terminal_screen.sh
. "$top/bench/terminal_screen.sh"

now() { date +%s.%N; }

# run NAME QUORLA TERMINAL RATE
run() {
	local name=$1 program=$2 terminal=$3 rate=$4
	rm -f "$work/pid" "$work/link.log" "$work/trace"
	cat >"$work/run.sh" <<SCRIPT
cd "$work/doc"
exec "$slow_link" $rate 50 "$work/link.log" bash -c 'echo \$\$ > "$work/pid"; exec env PC_DISPLAY=terminal PC_TRACE="$work/trace" "$program"'
SCRIPT
	start_terminal "$terminal"
	local began ended
	began=$(now)
	sleep "$seconds"
	xdotool mousemove 300 300 key Escape
	ended=$(now)
	for _ in $(seq 1 300); do [ -s "$work/link.log" ] && break; sleep 0.1; done
	local clock
	clock=$(awk -v b="$began" -v e="$ended" '/ key 1b$/ { printf "%.1f", $1 / (e - b); exit }' "$work/trace" 2>/dev/null)
	kill "$terminal_pid" 2>/dev/null || true
	wait "$terminal_pid" 2>/dev/null || true
	terminal_pid=
	local shown_rate
	shown_rate=$(awk -v r="$rate" 'BEGIN { if (r >= 1e9) print "no limit"; else if (r >= 1e6) printf "%g MB/s", r / 1e6; else printf "%g KB/s", r / 1e3 }')
	if [ ! -s "$work/link.log" ]; then
		# The relay ends once it has passed on all the program wrote: a backlog of many seconds.
		printf '%-9s %-5s %-9s 50 ms: the link still carried a backlog 30 s after the run ended\n' "$name" "$terminal" "$shown_rate"
		kill "$terminal_pid" 2>/dev/null || true
		wait "$terminal_pid" 2>/dev/null || true
		terminal_pid=
		return
	fi
	local frames fps lag_max lag_mean
	frames=$(sed -n 's/.*frames=\([0-9]*\) .*/\1/p' "$work/link.log")
	fps=$(sed -n 's/.*frames_per_second=\([0-9.]*\).*/\1/p' "$work/link.log")
	lag_max=$(sed -n 's/.*lag_ms_max=\([0-9]*\).*/\1/p' "$work/link.log")
	lag_mean=$(sed -n 's/.*lag_ms_mean=\([0-9]*\).*/\1/p' "$work/link.log")
	printf '%-9s %-5s %-9s 50 ms: %6s frames/s shown (%s), lag %6s ms mean, %6s ms at most; emulated clock %s Hz\n' \
		"$name" "$terminal" "$shown_rate" "$fps" "$frames" "$lag_mean" "$lag_max" "${clock:-?}"
}

for terminal in ${TERMINALS:-kitty xterm}; do
	for rate in 1000000000 10000000 1000000 100000; do
		run quorla "$quorla" "$terminal" "$rate"
		[ -z "$reference" ] || run reference "$reference" "$terminal" "$rate"
	done
done
