#!/usr/bin/env bash
# The real quorla in a window on a private Xvfb: the picture mid-roll, Esc,
# Ctrl-C, closing the window, keys from redirected input and a broken PC_FONT.
# Usage: window_test.sh QUORLA X_CLOSE_WINDOW [SCREENSHOT.png]
# XVFB_OPTIONS are handed to Xvfb (e.g. "-extension MIT-SHM" for a server without shared memory).
set -uo pipefail
quorla=$1
close_window=$2
keep_shot=${3:-}
work=$(mktemp -d)
xvfb_pid=
quorla_pid=
failures=0
passes=0

cleanup() {
	[ -n "$quorla_pid" ] && kill "$quorla_pid" 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

check() {   # check NAME CONDITION...
	local name=$1
	shift
	if "$@"; then
		passes=$((passes + 1))
		echo "ok: $name"
	else
		failures=$((failures + 1))
		echo "FAILED: $name"
	fi
}

# shellcheck source=../support/x_server.sh
. "$(dirname "$0")/../support/x_server.sh"
# shellcheck disable=SC2086
start_x_server 1024x768x24 ${XVFB_OPTIONS:-} || exit 1

# A document long enough that the roll is still on screen however slow the machine.
mkdir "$work/doc"
for i in $(seq 1 400); do
	printf 'Line %03d of the roll: bright green on magenta, every scan line.\r\n' "$i"
done >"$work/doc/quorla.doc"

# Starts quorla in the document's folder on a terminal of its own, so the window's keys count.
start() {
	(cd "$work/doc" && exec env LC_ALL=C.UTF-8 PC_DISPLAY=window PC_TRACE="$work/trace" \
		script -qefc "$quorla" /dev/null </dev/null >"$work/out" 2>&1) &
	quorla_pid=$!
}

# The window is quorla's by its class (xdotool cannot match a title typed in the locale's character set).
window_id() { xdotool search --classname '^quorla$' 2>/dev/null | head -1; }
has_window() { [ -n "$(window_id)" ]; }

# Counts the window's dots of one colour, given as six hex digits.
count_colour() {
	convert "$work/shot.png" -fill black +opaque "#$1" -fill white -opaque "#$1" \
		-format '%[fx:int(mean*w*h+0.5)]' info:
}

# True once the window shows text: a good share of magenta and of bright green.
shows_text() {
	local id
	id=$(window_id)
	# With no window to name, import would wait for a click on the screen.
	[ -n "$id" ] || return 1
	import -window "$id" "$work/shot.png" 2>/dev/null || return 1
	local size magenta green
	size=$(identify -format '%[fx:w*h]' "$work/shot.png")
	magenta=$(count_colour AA00AA)
	green=$(count_colour 55FF55)
	[ "$magenta" -gt $((size / 10)) ] && [ "$green" -gt $((size / 100)) ]
}

# Focuses the window and types keys into it.
type_keys() {
	local id
	id=$(window_id)
	xdotool mousemove --window "$id" 20 20 windowfocus --sync "$id" key "$@"
}

# --- the roll on screen, then Esc ends with 0
start
check "window opens at the mode set" wait_for 60 has_window
check "text rolls on screen in bright green on magenta" wait_for 60 shows_text
if [ -n "$keep_shot" ] && [ -s "$work/shot.png" ]; then
	cp "$work/shot.png" "$keep_shot"
fi
# The text sits in the 4:3 picture: the top left corner of row 0 is magenta by now, the window's
# edge columns (beyond column 79 nothing is drawn) are black or magenta only.
check "picture is 4:3" test "$(identify -format '%[fx:abs(w*3-h*4)<=4]' "$work/shot.png")" = 1
# While it rolls, the title tells the share of the document read and the speed.
title=$(xdotool getwindowname "$(window_id)" 2>/dev/null)
check "the title tells how far the roll has got ($title)" \
	grep -Eqx 'quorla\.doc \([0-9]+%, 1 scan line a frame, code page 437\) — quorla' <<<"$title"
# The desktop is given the title as UTF-8, whatever the locale quorla was started in.
net_name=$(xprop -id "$(window_id)" -notype _NET_WM_NAME 2>/dev/null)
check "the title is UTF-8 in _NET_WM_NAME ($net_name)" grep -q ' — quorla"$' <<<"$net_name"
type_keys plus plus
check "the title follows the speed" wait_for 20 bash -c \
	"xdotool getwindowname \"$(window_id)\" | grep -q ', 4 scan lines a frame, code page 437)'"
type_keys Escape
finish
check "Esc ends with 0 (got $status)" test "$status" = 0
check "the trace ends with exit 0" test "$(tail -1 "$work/trace")" = "$(tail -1 "$work/trace" | cut -d' ' -f1) exit 0"

# --- a name with control bytes, in the C locale: quoted as messages quote it, in
# UTF-8 as _NET_WM_NAME and in the locale's ASCII (its dash a '-') as WM_NAME
hostile=$(printf 'notes\033]0;x\a.txt')
cp "$work/doc/quorla.doc" "$work/doc/$hostile"
(cd "$work/doc" && exec env LC_ALL=C PC_DISPLAY=window "$quorla" "$hostile" </dev/null >"$work/out" 2>&1) &
quorla_pid=$!
wait_for 60 has_window
wait_for 60 shows_text
quoted="'notes'\$'\\033'']0;x'\$'\\a''.txt' ("
title=$(xdotool getwindowname "$(window_id)" 2>/dev/null)
check "a hostile name is quoted in _NET_WM_NAME ($title)" grep -Fq "$quoted" <<<"$title"
check "_NET_WM_NAME keeps its dash in any locale ($title)" grep -q ' — quorla$' <<<"$title"
# WM_NAME's bytes, from xprop's hex.
old_name=$(printf '%b' "$(xprop -id "$(window_id)" -f WM_NAME 8x ' $0+' WM_NAME | sed 's/^[^ ]* //; s/0x/\\x/g; s/, *//g')")
check "WM_NAME is the same title in ASCII ($old_name)" bash -c \
	'[[ $1 == "$2"* && $1 == *") - quorla" && $1 != *[^\ -~]* ]]' _ "$old_name" "$quoted"
type_keys Escape
finish
check "the hostile name's run ends with 0 (got $status)" test "$status" = 0

# --- closing the window is a keyboard break
start
wait_for 60 has_window
wait_for 60 shows_text
"$close_window" "$(window_id)"
finish
check "closing the window ends with 130 (got $status)" test "$status" = 130

# --- Alt+Enter with no window manager: the window covers the screen with the whole
# picture, and a second one gives back the window and the picture as they were
magenta_share() { convert "$1" -fill black +opaque "#AA00AA" -fill white -opaque "#AA00AA" -format '%[fx:mean]' info:; }
shot() { import -window "$(window_id)" "$work/$1.png" 2>/dev/null; }
start
wait_for 60 has_window
wait_for 60 shows_text
type_keys space
wait_for 30 grep -q ' key 20$' "$work/trace"
sleep 0.5
shot windowed
type_keys alt+Return
sleep 1
shot full
type_keys alt+Return
sleep 1
shot back
type_keys Escape Escape
finish
check "Alt+Enter: the window covers the screen" \
	test "$(identify -format '%wx%h' "$work/full.png")" = "$(xdpyinfo | awk '/dimensions:/ { print $2 }')"
check "Alt+Enter: the whole picture shows" \
	test "$(echo "$(magenta_share "$work/full.png") $(magenta_share "$work/windowed.png")" | awk '{ print ($1 > $2 * 0.9 && $1 < $2 * 1.1) }')" = 1
check "Alt+Enter twice: the picture as before ($(compare -metric AE "$work/windowed.png" "$work/back.png" null: 2>&1) dots differ)" \
	test "$(compare -metric AE "$work/windowed.png" "$work/back.png" null: 2>&1)" = 0
check "Alt+Enter twice: Esc still ends with 0 (got $status)" test "$status" = 0

# --- the window destroyed by another client: a lost window, the break's status, and no X error
start
wait_for 60 has_window
wait_for 60 shows_text
xdotool windowclose "$(window_id)"
finish
check "a window destroyed from outside ends with 130 (got $status)" test "$status" = 130
check "a window destroyed from outside: the trace ends with exit 130" bash -c "tail -1 '$work/trace' | grep -q ' exit 130$'"
check "a window destroyed from outside: nothing said ($(head -c 200 "$work/out"))" test ! -s "$work/out"

# --- the same while paused, when the window waits for the display's next event
start
wait_for 60 has_window
wait_for 60 shows_text
type_keys space
wait_for 30 grep -q ' key 20$' "$work/trace"
xdotool windowclose "$(window_id)"
finish
check "a paused window destroyed from outside ends with 130 (got $status)" test "$status" = 130
check "a paused window destroyed from outside: nothing said ($(head -c 200 "$work/out"))" test ! -s "$work/out"

# --- Ctrl-C in the window is a keyboard break
start
wait_for 60 has_window
wait_for 60 shows_text
type_keys ctrl+c
finish
check "Ctrl-C ends with 130 (got $status)" test "$status" = 130

# --- "+" typed five times speeds the roll to 16 lines a frame; the trace shows it
start
wait_for 60 has_window
wait_for 60 shows_text
type_keys plus plus plus plus plus KP_Add Escape
finish
check "typed keys reach the reader (got $status)" test "$status" = 0
check "plus and keypad plus come as 2b" test "$(grep -c ' key 2b$' "$work/trace")" -ge 6

# --- started as from a desktop launcher, standard input /dev/null: the window's keys count
(cd "$work/doc" && exec env PC_DISPLAY=window PC_TRACE="$work/trace" "$quorla" </dev/null >"$work/out" 2>&1) &
quorla_pid=$!
wait_for 60 has_window
wait_for 60 shows_text
type_keys Escape
finish
check "with input from /dev/null, Esc in the window ends with 0 (got $status)" test "$status" = 0

# --- with standard input redirected, the keys come from it
(cd "$work/doc" && printf '+\033' | PC_DISPLAY=window PC_TRACE="$work/trace" "$quorla" >"$work/out" 2>&1)
status=$?
check "keys from redirected input end the run (got $status)" test "$status" = 0
check "the redirected keys are read" grep -q ' key 1b$' "$work/trace"

# --- a run without its document opens nothing and ends with 255
mkdir "$work/empty"
(cd "$work/empty" && PC_DISPLAY=window PC_TRACE="$work/trace" "$quorla" </dev/null >"$work/out" 2>&1)
status=$?
check "no document ends with 255 (got $status)" test "$status" = 255
check "no mode set, so no window" bash -c "! grep -q mode '$work/trace'"

# --- a PC_FONT that cannot be used is a message and status 1, before anything is shown
for font in "$work/missing.psf" "$work/doc/quorla.doc"; do
	(cd "$work/doc" && PC_DISPLAY=window PC_FONT="$font" "$quorla" </dev/null >"$work/out" 2>"$work/err")
	status=$?
	check "PC_FONT=$(basename "$font") ends with 1 (got $status)" test "$status" = 1
	check "PC_FONT=$(basename "$font") says why" grep -q "PC_FONT.*$(basename "$font")" "$work/err"
done
# --- asked for with no display to open, and no terminal: a message and status 1, nothing rolled unseen
gone=
for n in $(seq 900 999); do
	[ -e "/tmp/.X11-unix/X$n" ] || { gone=:$n; break; }
done
for display in "" "$gone"; do
	(cd "$work/doc" && env -u WAYLAND_DISPLAY DISPLAY="$display" PC_DISPLAY=window PC_TRACE="$work/trace" \
		"$quorla" </dev/null >"$work/out" 2>"$work/err")
	status=$?
	check "no display ${display:-set}: PC_DISPLAY=window ends with 1 (got $status)" test "$status" = 1
	check "no display ${display:-set}: it says so" grep -q '^quorla: no window can open here' "$work/err"
	check "no display ${display:-set}: nothing rolled" bash -c "! grep -q frame '$work/trace' 2>/dev/null"
done

# --- unasked, a display that cannot be opened: the probe says nothing, and the roll goes on headless
(cd "$work/doc" && env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u PC_DISPLAY DISPLAY="$gone" \
	"$quorla" </dev/null >"$work/out" 2>"$work/err")
status=$?
check "a display gone, unasked: ends with 0 (got $status)" test "$status" = 0
check "a display gone, unasked: nothing said ($(cat "$work/err"))" test ! -s "$work/err"

check "no window was left open" bash -c "[ -z \"\$(xdotool search --classname '^quorla\$' 2>/dev/null)\" ]"

# --- last, as it takes the server away: the X server gone mid-roll ends the run as a lost window
start
wait_for 60 has_window
wait_for 60 shows_text
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
finish
check "the X server gone ends with 130 (got $status)" test "$status" = 130
check "the X server gone: the trace ends with exit 130" bash -c "tail -1 '$work/trace' | grep -q ' exit 130$'"
check "the X server gone: nothing said ($(head -c 200 "$work/out"))" test ! -s "$work/out"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
