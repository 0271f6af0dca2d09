#!/usr/bin/env bash
# The real quorla showing its picture in pixels in a real terminal on a
# private Xvfb: xterm as a VT340 (sixel) or kitty (kitty graphics, Mesa's
# software GL). Screenshots show the picture rolling a scan line at a time,
# keys and signals end the run, and the terminal is left as it was.
# Usage: graphics_e2e.sh QUORLA xterm|kitty CASE [SLOW_LINK]
#   CASE: roll (the picture, the smooth roll, Esc), ctrl_c, sigterm, sigsegv, resize (the picture sized
#   again), text (text cells asked for), slow_link (through SLOW_LINK: xterm at 1 MB/s a scan
#   line a frame, kitty at 100 KB/s 16 a frame, each 50 ms each way; the picture never lags far)
set -uo pipefail
quorla=$(realpath "$1")
terminal=$2
case_name=$3
work=$(mktemp -d)
xvfb_pid=
terminal_pid=

cleanup() {
	[ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

fail() {
	echo "FAIL ($terminal $case_name): $*"
	[ -f "$work/terminal.log" ] && tail -20 "$work/terminal.log"
	exit 1
}

# shellcheck source=../../support/x_server.sh
. "$(dirname "$0")/../../support/x_server.sh"
start_x_server 1024x768x24 || fail "Xvfb did not start"
unset TMUX
# The terminals keep no settings or state of the person running the tests.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# A document long enough that the roll is still on screen however slow the machine.
mkdir "$work/doc"
for i in $(seq 1 2000); do
	printf 'Line %04d of the roll: bright green on magenta, every scan line.\r\n' "$i"
done >"$work/doc/quorla.doc"

# auto finds what the terminal shows; the text case asks for text cells with
# the option, which wins over the variable's sixel.
variable=auto option=
[ "$case_name" = text ] && variable=sixel option=--terminal-graphics=text
link=
link_delay_ms=50
if [ "$case_name" = slow_link ]; then
	link_rate=$([ "$terminal" = xterm ] && echo 1000000 || echo 100000)
	link="$(realpath "$4") $link_rate $link_delay_ms $work/link.log"
fi

# In the terminal: a line of its own, the modes recorded, a wait for the go, then quorla.
# quorla ends by a signal it caught once the terminal is given back: the
# script's own shell outlives a Ctrl-C (its trap), to tell the status, and
# what it says of how quorla ended goes to shell.err, not the screen.
cat >"$work/run.sh" <<SCRIPT
exec 2>"$work/shell.err"
ulimit -c 0
cd "$work/doc"
printf '\033[33mbefore quorla\033[0m\\n'
stty -g > "$work/stty.before"
while [ ! -f "$work/go" ]; do sleep 0.05; done
trap : INT
$link bash -c 'echo \$\$ > "$work/pid"; exec env PC_DISPLAY=terminal PC_TERMINAL_GRAPHICS=$variable PC_TRACE="$work/trace" "\$0" \$1' "$quorla" "$option"
status=\$?
stty -g > "$work/stty.after"
echo \$status > "$work/status"
exec sleep 3600
SCRIPT

case $terminal in
xterm)
	xterm -geometry 100x34+0+0 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*maxGraphicSize: 2000x2000' \
		-xrm 'XTerm*cursorBlink: false' -xrm 'XTerm*allowWindowOps: true' \
		-e bash --norc --noprofile "$work/run.sh" >"$work/terminal.log" 2>&1 &
	;;
kitty)
	LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o cursor_blink_interval=0 -o initial_window_width=800 \
		-o initial_window_height=600 -o remember_window_size=no -o enable_audio_bell=no \
		bash --norc --noprofile "$work/run.sh" >"$work/terminal.log" 2>&1 &
	;;
*)
	fail "no such terminal"
	;;
esac
terminal_pid=$!
wait_for 60 test -f "$work/stty.before" || fail "the terminal did not start"

shot() { import -window root "$work/$1.png" 2>/dev/null; }
# Dots of one colour, given as six hex digits, in a screenshot; a sixel colour is
# given in whole percents, so the terminal's may be a step off.
count_colour() {
	convert "$work/$1.png" -fuzz 1% -fill black +opaque "#$2" -fill white -opaque "#$2" \
		-format '%[fx:int(mean*w*h+0.5)]' info:
}
# True when the screen shows the picture: a good share of magenta and of bright green.
shows_picture() {
	shot now || return 1
	[ "$(count_colour now AA00AA)" -gt 40000 ] && [ "$(count_colour now 55FF55)" -gt 4000 ]
}
shows_text_cells() { shot now && [ "$(count_colour now CD00CD)" -gt 40000 ]; }
differ() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" != 0 ]; }
finished() { [ -f "$work/status" ]; }
type_keys() { xdotool mousemove 200 200 key "$@"; }

# The screen before quorla, once the terminal has drawn its line and the cursor
# and holds still: on a loaded machine kitty's first paint can come seconds
# after the line was written, so no fixed wait would do.
drawn() {
	shot before && [ "$(convert "$work/before.png" -format '%[fx:mean>0]' info:)" = 1 ] || return 1
	sleep 0.2
	shot steady && ! differ before steady
}
wait_for 60 drawn || fail "the terminal did not draw its line"
touch "$work/go"
wait_for 30 test -s "$work/pid" || fail "quorla did not start"

case $case_name in
roll | ctrl_c | sigterm | sigsegv | resize | slow_link)
	wait_for 60 shows_picture || fail "no bright green on magenta on the screen"
	;;
esac

case $case_name in
roll)
	# A roll a scan line a frame changes the picture every frame: three shots in a row all differ.
	shot a
	shot b
	shot c
	differ a b && differ b c || fail "the picture stood still between screenshots"
	type_keys Escape
	wait_for 30 finished || fail "Esc did not end the run"
	expected=0
	;;
ctrl_c)
	type_keys ctrl+c
	wait_for 30 finished || fail "Ctrl-C did not end the run"
	expected=130
	;;
sigterm)
	kill -TERM "$(cat "$work/pid")"
	wait_for 30 finished || fail "SIGTERM did not end the run"
	expected=143
	;;
sigsegv)
	# A fault ends the run at once, as likely as not with an image on its way
	# out: what was set aside for the terminal cuts it short and gives the
	# screen back.
	kill -SEGV "$(cat "$work/pid")"
	wait_for 30 finished || fail "SIGSEGV did not end the run"
	expected=139
	;;
resize)
	shot small
	case $terminal in
	xterm) xdotool search --class xterm | head -1 | xargs -I{} xdotool windowsize {} 900 700 ;;
	kitty) xdotool search --class kitty | head -1 | xargs -I{} xdotool windowsize {} 1000 750 ;;
	esac
	sleep 2
	wait_for 30 shows_picture || fail "no picture after the resize"
	# The picture has been sized again: more of the screen is magenta than before.
	[ "$(count_colour now AA00AA)" -gt $(($(count_colour small AA00AA) * 5 / 4)) ] ||
		fail "the picture did not grow with the terminal"
	type_keys Escape
	wait_for 30 finished || fail "Esc did not end the run after a resize"
	expected=0
	;;
slow_link)
	# Fast enough that the link cannot carry every frame: kitty's 16 scan lines a frame need 500 KB/s.
	[ "$terminal" = kitty ] && type_keys plus plus plus plus
	sleep 6
	type_keys Escape
	wait_for 30 finished || fail "Esc did not end the run over the link"
	expected=0
	read -r frames seconds rate lag_max lag_mean largest < <(sed 's/[a-z_]*=//g' "$work/link.log")
	echo "link: $(cat "$work/link.log")"
	[ "$frames" -ge 10 ] || fail "only $frames frames came over the link"
	# A frame reaches the terminal at most a round trip or two after it was
	# written, and the time its own bytes take on the link.
	bound=$((4 * link_delay_ms + largest * 1000 / link_rate + 150))
	[ "$lag_max" -le "$bound" ] || fail "the picture lagged ${lag_max} ms behind, more than $bound ms"
	;;
text)
	# xterm's text cells take its own 16 colours, never the VGA's (its magenta is CD00CD).
	[ "$terminal" = xterm ] || fail "the text case is for xterm"
	wait_for 60 shows_text_cells || fail "no text cells in magenta"
	[ "$(count_colour now AA00AA)" -lt 100 ] || fail "pixels shown where text cells were asked for"
	type_keys Escape
	wait_for 30 finished || fail "Esc did not end the run"
	expected=0
	;;
*)
	fail "no such case"
	;;
esac

status=$(cat "$work/status")
[ "$status" = "$expected" ] || fail "ended with $status, not $expected"
cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's modes were not given back"
if [ "$case_name" != resize ]; then
	# The terminal draws its normal screen again in its own time, as it drew it before.
	as_before() { shot after && ! differ before after; }
	wait_for 30 as_before || fail "the screen after the run is not the one before it"
fi
echo "ok: $terminal $case_name"
