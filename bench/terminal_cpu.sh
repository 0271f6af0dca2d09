#!/usr/bin/env bash
# CPU share of one core and peak memory of a real-time roll in the terminal:
# quorla with PC_DISPLAY=terminal in an 80x25 tmux pane for a while.
# Usage: bench/terminal_cpu.sh [QUORLA] [SECONDS] [PLUS_PRESSES]
#   PLUS_PRESSES "+" keys speed the roll up first: 0 is 1 scan line a frame, 4 is 16.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorla=$(realpath "${1:-$top/build/quorla}")
seconds=${2:-20}
presses=${3:-0}
export LC_ALL=C.UTF-8

work=$(mktemp -d)
socket="quorla-bench-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
	tmux_ kill-server 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

# Enough lines of varied text that the roll never reaches its end.
mkdir -p "$work/doc"
for i in $(seq 1 20000); do
	printf 'Line %05d \xb0\xb1\xb2 the quick brown fox jumps over the lazy dog, %d times over \xdb\r\n' "$i" $((i * 7919 % 1000))
done > "$work/doc/quorla.doc"

cat > "$work/run.sh" <<SCRIPT
cd "$work/doc"
echo \$\$ > "$work/pid"
exec env PC_DISPLAY=terminal "$quorla"
SCRIPT
tmux_ new-session -d -x 80 -y 25 -s b "env TERM=tmux-256color bash --norc --noprofile $work/run.sh"
deadline=$((SECONDS + 30))
until [ -s "$work/pid" ] && tmux_ capture-pane -p -t b | grep -q 'Line 00001'; do
	[ "$SECONDS" -lt "$deadline" ] || { echo "quorla did not start"; exit 1; }
	sleep 0.05
done
pid=$(cat "$work/pid")
server=$(tmux_ display -p '#{pid}')
for _ in $(seq 1 "$presses"); do tmux_ send-keys -t b +; done

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

sleep 1
start=$(now)
start_cpu=$(cpu_ticks "$pid")
start_server=$(cpu_ticks "$server")
sleep "$seconds"
end=$(now)
end_cpu=$(cpu_ticks "$pid")
end_server=$(cpu_ticks "$server")
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
tmux_ send-keys -t b Escape

awk -v s="$start" -v e="$end" -v c0="$start_cpu" -v c1="$end_cpu" -v t0="$start_server" -v t1="$end_server" \
    -v hz="$ticks" -v peak="$peak" -v step=$((1 << presses)) 'BEGIN {
	wall = e - s
	printf "terminal roll, %d scan line(s) a frame, %.1f s: quorla %.2f%% of one core, peak RSS %d KiB; tmux server %.2f%%\n",
	       step, wall, 100 * (c1 - c0) / hz / wall, peak, 100 * (t1 - t0) / hz / wall
}'
