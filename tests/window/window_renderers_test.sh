#!/usr/bin/env bash
# The window's picture is the same whichever way it is drawn: straight into
# the window's surface, or through SDL's GL renderers (here Mesa's software
# GL on Xvfb's GLX). Each run is paused at the same frame by keys from
# redirected input, and its window's screenshot compared with the surface's.
# Usage: window_renderers_test.sh QUORLA   (KEEP_SHOTS=DIR keeps the screenshots)
set -uo pipefail
quorla=$1
work=$(mktemp -d)
xvfb_pid=
failures=0

cleanup() {
	exec 3>&- 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../support/x_server.sh
. "$(dirname "$0")/../support/x_server.sh"

# On this screen the window opens at 1600x1200, where the middle of every dot of
# the window falls inside one dot of the picture: no renderer has a tie between
# two of its lines or columns to break its own way.
start_x_server 1920x1440x24 || exit 1

mkdir "$work/doc"
for i in $(seq 1 60); do
	printf 'Line %02d \xb0\xb1\xb2\xdb \x01\x02\x03 of the roll, \tafter a tab, in bright green on magenta.\r\n' "$i"
done >"$work/doc/quorla.doc"

window_id() { xdotool search --classname '^quorla$' 2>/dev/null | head -1; }
paused() { grep -q ' key 20$' "$work/trace" 2>/dev/null; }

# Runs quorla drawing through this renderer (empty: its own choice, the
# surface here), paused once 30 rows have rolled by, and keeps its screenshot as NAME.png.
shoot() {
	local name=$1 driver=$2
	rm -f "$work/keys" "$work/trace"
	mkfifo "$work/keys"
	exec 3<>"$work/keys"
	# Full speed, then one key a row cycle until the screen is full, then the pause.
	printf '++++%s ' "$(printf 'x%.0s' $(seq 1 26))" >&3
	(cd "$work/doc" && exec env PC_DISPLAY=window PC_TRACE="$work/trace" SDL_RENDER_DRIVER="$driver" \
		"$quorla" <"$work/keys" >"$work/$name.out" 2>&1) &
	local pid=$!
	if wait_for 60 paused && wait_for 30 test -n "$(window_id)"; then
		sleep 1   # the paused frame presented
		import -window "$(window_id)" "$work/$name.png" 2>/dev/null
		# The renderer named is the one drawing: Mesa's GL is loaded for it, and only for it.
		local gl=no
		grep -qE 'swrast_dri|libGLX_mesa|libEGL_mesa' "/proc/$pid/maps" && gl=yes
		if [ "$gl" != "$([ -n "$driver" ] && echo yes || echo no)" ]; then
			echo "FAILED: $name: GL loaded: $gl"
			failures=$((failures + 1))
		fi
	fi
	printf '\033' >&3
	exec 3>&-
	wait "$pid"
	local status=$?
	if [ "$status" != 0 ] || [ ! -s "$work/$name.png" ]; then
		echo "FAILED: $name: status $status, screenshot $(ls "$work/$name.png" 2>&1)"
		cat "$work/$name.out"
		failures=$((failures + 1))
		return 1
	fi
}

shoot surface ""
for driver in opengl opengles2; do
	shoot "$driver" "$driver" || continue
	differing=$(compare -metric AE "$work/surface.png" "$work/$driver.png" null: 2>&1)
	if [ "$differing" = 0 ]; then
		echo "ok: $driver draws the surface's picture"
	else
		echo "FAILED: $driver: $differing dots differ from the surface's picture"
		failures=$((failures + 1))
	fi
done
# KEEP_SHOTS names a folder to keep the screenshots in.
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS/"
[ "$failures" -eq 0 ]
