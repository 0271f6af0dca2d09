# Sourced by the benchmarks of quorla in real terminals: a scratch folder
# ($work, removed at exit with the terminal and the X server), a private Xvfb
# made DISPLAY, a home of its own for the terminals' settings, and a document
# of varied text in $work/doc/quorla.doc long enough that a roll never ends.
# The caller sets terminal_pid to the terminal it starts.
work=$(mktemp -d)
xvfb_pid=
terminal_pid=
cleanup() {
	[ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null || true
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY TMUX
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

mkdir -p "$work/doc"
for i in $(seq 1 20000); do
	printf 'Line %05d \xb0\xb1\xb2 the quick brown fox jumps over the lazy dog, %d times over \xdb\r\n' "$i" $((i * 7919 % 1000))
done >"$work/doc/quorla.doc"

# start_terminal TERMINAL: runs $work/run.sh in xterm (as a VT340) or in kitty
# (on Mesa's software GL), its pid in terminal_pid, and waits until the script
# has written its own pid to $work/pid.
start_terminal() {
	case $1 in
	xterm)
		xterm -geometry 120x40+0+0 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*maxGraphicSize: 2000x2000' \
			-e bash --norc --noprofile "$work/run.sh" >/dev/null 2>&1 &
		;;
	kitty)
		LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=1067 -o initial_window_height=800 \
			-o remember_window_size=no bash --norc --noprofile "$work/run.sh" >/dev/null 2>&1 &
		;;
	esac
	terminal_pid=$!
	for _ in $(seq 1 300); do [ -s "$work/pid" ] && break; sleep 0.1; done
}
