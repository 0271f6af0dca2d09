#!/usr/bin/env bash
# The real quorla.exe in its window under wine, on a private Xvfb: one case a
# run, so that ctest runs them side by side.
#   picture    paused at the same frame by the same redirected keys, its window
#              shows the Linux window's picture dot for dot (skipped, status 77,
#              where no Linux quorla is built)
#   keys       keys typed into the window reach the reader as the PC gives them
#   full       Alt+Enter covers the screen with the whole picture, and back
#   close      closing the window, or Alt+F4, is a keyboard break: status 130
#   no_desktop with no display behind wine's desktop, the window asked for
#              ends with 1 and says so; unasked, the roll goes on unseen
# Usage: window_test.sh CASE QUORLA_EXE WINE_RUN WINE_PREFIX [LINUX_QUORLA]
# Each case runs its programs in a prefix of its own beside WINE_PREFIX (its
# files linked, not copied), whose wine server it starts with its own X server
# as DISPLAY: wine opens every window of a server's desktop on the display its
# first program had, and the tests' shared server has none.
set -uo pipefail
case_name=$1
quorla=$2
wine_run=$3
shared_prefix=$4
wine_prefix=$shared_prefix-window-$case_name
linux_quorla=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=
quorla_pid=
failures=0

cleanup() {
	exec 3>&- 2>/dev/null
	[ -n "$quorla_pid" ] && kill "$quorla_pid" 2>/dev/null
	[ -n "$server_started" ] && "$wine_run" "$wine_prefix" --stop
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT
server_started=

check() {   # check NAME CONDITION...
	local name=$1
	shift
	if "$@"; then
		echo "ok: $name"
	else
		failures=$((failures + 1))
		echo "FAILED: $name"
	fi
}

# shellcheck source=../../support/x_server.sh
. "$here/../../support/x_server.sh"
# On the picture's screen both windows open at 1067x800, where the dots grow
# across by no whole number; on the others at 720x540.
screen=1024x768
[ "$case_name" = picture ] && screen=1280x1024
start_x_server ${screen}x24 || exit 1

# This case's prefix, made once from the shared one; its server on this display.
(
	flock 9
	if [ ! -f "$wine_prefix/made" ]; then
		rm -rf "$wine_prefix"
		cp -al "$shared_prefix" "$wine_prefix"
	fi
) 9>"$wine_prefix.lock"
server_started=yes
if [ "$case_name" = no_desktop ]; then
	env -u DISPLAY "$wine_run" "$wine_prefix" --start || exit 1
else
	"$wine_run" "$wine_prefix" --start || exit 1
fi

mkdir "$work/doc"
for i in $(seq 1 400); do
	printf 'Line %03d \xb0\xb1\xb2\xdb \x01\x02\x03 of the roll, \tafter a tab, in bright green on magenta.\r\n' "$i"
done >"$work/doc/quorla.doc"

# The window that shows the picture, on Linux or under wine (whose input method windows of its class are never mapped).
window_id() { xdotool search --onlyvisible --classname '^quorla(\.exe)?$' 2>/dev/null | head -1; }
has_window() { [ -n "$(window_id)" ]; }
shot() { import -window "$(window_id)" "$work/$1.png" 2>/dev/null; }
magenta_share() { convert "$1" -fill black +opaque "#AA00AA" -fill white -opaque "#AA00AA" -format '%[fx:mean]' info:; }

# True once the window shows text: a good share of magenta and of bright green.
shows_text() {
	has_window || return 1
	shot probe || return 1
	local share
	share=$(magenta_share "$work/probe.png")
	awk -v m="$share" 'BEGIN { exit !(m > 0.1) }'
}

# Starts quorla.exe in the document's folder with standard input from NUL, so the window's keys count.
start() {
	(cd "$work/doc" && exec env PC_TRACE="$work/trace" "$wine_run" "$wine_prefix" "$quorla" --display=window \
		</dev/null >"$work/out" 2>&1) &
	quorla_pid=$!
}

type_keys() {
	local id
	id=$(window_id)
	xdotool mousemove --window "$id" 20 20 windowfocus --sync "$id" key "$@"
}

# The keys the trace says the reader read, in order, on one line.
keys_read() { sed -n 's/^[0-9]* key //p' "$work/trace" | tr '\n' ' '; }

case $case_name in
picture)
	if [ ! -x "$linux_quorla" ]; then
		echo "skipped: no Linux quorla to compare with (${linux_quorla:-none named}); build the default preset first"
		exit 77
	fi
	# Runs a program paused once 30 rows have rolled by, by keys from a named pipe,
	# and keeps its window's screenshot as NAME.png.
	paused() { grep -q ' key 20$' "$work/trace" 2>/dev/null; }
	title_paused() { xdotool getwindowname "$(window_id)" 2>/dev/null | grep -q ', paused, '; }
	shoot() {
		local name=$1
		shift
		rm -f "$work/keys" "$work/trace"
		mkfifo "$work/keys"
		exec 3<>"$work/keys"
		# Full speed, then one key a row cycle until the screen is full, then the pause.
		printf '++++%s ' "$(printf 'x%.0s' $(seq 1 26))" >&3
		(cd "$work/doc" && exec 3>&- env PC_DISPLAY=window PC_TRACE="$work/trace" "$@" <"$work/keys" \
			>"$work/$name.out" 2>&1) &
		local pid=$!
		# The title says so once the paused frame is on screen.
		if wait_for 60 paused && wait_for 30 has_window && wait_for 30 title_paused; then
			shot "$name"
		fi
		printf '\033' >&3
		exec 3>&-
		wait "$pid"
		local status=$?
		check "$name: paused, shot and ended with 0 (status $status, $(cat "$work/$name.out"))" \
			test "$status" = 0 -a -s "$work/$name.png"
	}
	shoot linux "$linux_quorla"
	shoot windows "$wine_run" "$wine_prefix" "$quorla"
	size() { identify -format '%wx%h' "$work/$1.png" 2>/dev/null; }
	check "both windows are 1067x800 ($(size linux), $(size windows))" \
		test "$(size linux) $(size windows)" = "1067x800 1067x800"
	differing=$(compare -metric AE "$work/linux.png" "$work/windows.png" null: 2>&1)
	check "the picture is the Linux window's, dot for dot ($differing dots differ)" test "$differing" = 0
	;;
keys)
	start
	check "the window opens" wait_for 60 has_window
	check "text rolls on screen" wait_for 60 shows_text
	title=$(xdotool getwindowname "$(window_id)" 2>/dev/null)
	check "the title tells how far the roll has got ($title)" \
		grep -Eqx 'quorla\.doc \([0-9]+%, 1 scan line a frame, code page 437\) — quorla' <<<"$title"
	type_keys plus plus
	check "the title follows the speed" wait_for 20 bash -c \
		"xdotool getwindowname \"$(window_id)\" | grep -q ', 4 scan lines a frame, code page 437)'"
	type_keys space
	wait_for 20 grep -q ' key 20$' "$work/trace"
	# In the pause, the grey Up arrow, which resumes; then Esc ends the run.
	type_keys Up
	wait_for 20 grep -q ' key 48$' "$work/trace"
	type_keys Escape
	finish
	check "Esc ends with 0 (got $status)" test "$status" = 0
	check "the reader read + + space Up Esc ($(keys_read))" test "$(keys_read)" = "2b 2b 20 00 48 1b "
	;;
full)
	full_shown() {
		shot full && [ "$(identify -format '%wx%h' "$work/full.png")" = 1024x768 ] &&
			awk -v m="$(magenta_share "$work/full.png")" 'BEGIN { exit !(m > 0.1) }'
	}
	back_shown() { shot back && [ "$(compare -metric AE "$work/windowed.png" "$work/back.png" null: 2>&1)" = 0 ]; }
	start
	wait_for 60 has_window
	wait_for 60 shows_text
	type_keys space
	wait_for 20 grep -q ' key 20$' "$work/trace"
	wait_for 20 bash -c "xdotool getwindowname \"$(window_id)\" | grep -q ', paused, '"
	shot windowed
	# Each shot taken again until the window has its new size and has drawn the picture in it.
	type_keys alt+Return
	wait_for 20 full_shown
	type_keys alt+Return
	wait_for 20 back_shown
	type_keys Escape Escape
	finish
	check "Alt+Enter: the window covers the screen ($(identify -format '%wx%h' "$work/full.png"))" \
		test "$(identify -format '%wx%h' "$work/full.png")" = 1024x768
	check "Alt+Enter: the whole picture shows" \
		test "$(echo "$(magenta_share "$work/full.png") $(magenta_share "$work/windowed.png")" |
			awk '{ print ($1 > $2 * 0.9 && $1 < $2 * 1.1) }')" = 1
	differing=$(compare -metric AE "$work/windowed.png" "$work/back.png" null: 2>&1)
	check "Alt+Enter twice: the window and its picture as before ($differing dots differ)" test "$differing" = 0
	check "Alt+Enter twice: Esc still ends with 0 (got $status)" test "$status" = 0
	check "Alt+Enter is no key of the reader's ($(keys_read))" test "$(keys_read)" = "20 1b 1b "
	;;
close)
	cc -o "$work/x_close_window" "$here/../../support/x_close_window.c" -lX11 || exit 1
	start
	wait_for 60 has_window
	wait_for 60 shows_text
	"$work/x_close_window" "$(window_id)"
	finish
	check "closing the window ends with 130 (got $status)" test "$status" = 130
	check "the trace ends with exit 130" bash -c "tail -1 '$work/trace' | grep -q ' exit 130$'"
	check "nothing said ($(head -c 200 "$work/out"))" test ! -s "$work/out"
	# Alt+F4 closes the window, as every window on Windows.
	start
	wait_for 60 has_window
	wait_for 60 shows_text
	type_keys alt+F4
	finish
	check "Alt+F4 ends with 130 (got $status)" test "$status" = 130
	;;
no_desktop)
	# The server's desktop has no display: asked for, the window says so and
	# the run ends with 1 before anything rolls; unasked, the roll goes on unseen.
	(cd "$work/doc" && env -u DISPLAY PC_TRACE="$work/trace" "$wine_run" "$wine_prefix" "$quorla" \
		--display=window </dev/null >"$work/out" 2>"$work/err")
	status=$?
	check "asked for, no window ends with 1 (got $status)" test "$status" = 1
	check "asked for, it says so ($(head -c 300 "$work/err"))" grep -q '^quorla: cannot open the window: ' "$work/err"
	check "asked for, nothing rolled" bash -c "! grep -q frame '$work/trace' 2>/dev/null"
	rm -f "$work/trace"
	(cd "$work/doc" && env -u DISPLAY PC_TRACE="$work/trace" "$wine_run" "$wine_prefix" "$quorla" \
		</dev/null >"$work/out" 2>"$work/err")
	status=$?
	check "unasked, the roll goes on unseen to its end (got $status)" test "$status" = 0
	check "unasked, nothing said ($(head -c 300 "$work/err"))" test ! -s "$work/err"
	check "unasked, the trace rolled" grep -q ' frame ' "$work/trace"
	;;
*)
	echo "window_test.sh: no case $case_name"
	exit 2
	;;
esac
[ "$failures" = 0 ]
