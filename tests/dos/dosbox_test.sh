#!/usr/bin/env bash
# Runs QUORLA.COM under dosbox in one of the cases below and checks what it
# leaves: the exit status, recorded by the batch file, and the screen dumps
# that SCRDUMP.COM writes before and after the run.
#
#   dosbox_test.sh CASE QUORLA.COM QUORLA.elf PROGRAM_DIR [HOST_SCREEN]
#
# QUORLA.elf is the image QUORLA.COM is taken from, for its size. PROGRAM_DIR
# holds the DOS test programs: SCRDUMP.COM, SHOWCELL.COM, SMALLMEM.COM and
# TYPEKEYS.COM. HOST_SCREEN is the host_screen program, for the case that
# compares the picture with the emulated PC's.
#
# dosbox runs headless (SDL's dummy video driver, no sound), with a config
# whose autoexec mounts a fresh folder as C:, runs RUN.BAT there and exits.
# The picture cases run it in a window under a private Xvfb instead and
# check screenshots taken mid-roll.
set -euo pipefail
case_name=$1
quorla_com=$2
quorla_elf=$3
program_dir=$4
host_screen=${5:-}

# A run that has not ended by then has hung; a full run here takes seconds.
run_limit=120

tmp=$(mktemp -d)
pids=()
cleanup()
{
	for pid in "${pids[@]}"; do
		kill "$pid" 2>/dev/null || true
		wait "$pid" 2>/dev/null || true
	done
	rm -rf "$tmp"
}
trap cleanup EXIT
drive=$tmp/c
mkdir "$drive"
. "$(dirname "$0")/dos_cases.sh"
cp "$quorla_com" "$drive/QUORLA.COM"
for helper in SCRDUMP SHOWCELL SMALLMEM TYPEKEYS; do
	cp "$program_dir/$helper.COM" "$drive/$helper.COM"
done

fail()
{
	echo "FAIL ($case_name): $*" >&2
	exit 1
}

# The status of the program started by the batch file goes to STATUS.TXT as
# a number: the first IF ERRORLEVEL n that holds, from 255 down, is the status.
write_batch()
{
	local command=$1 n
	{
		echo '@ECHO OFF'
		echo 'SCRDUMP BEFORE.BIN'
		echo "$command"
		for ((n = 255; n >= 0; n--)); do echo "IF ERRORLEVEL $n GOTO S$n"; done
		for ((n = 255; n >= 0; n--)); do printf ':S%d\nECHO %d>STATUS.TXT\nGOTO DUMP\n' "$n" "$n"; done
		echo ':DUMP'
		echo 'SCRDUMP AFTER.BIN'
		echo "${2:-}"
	} | sed 's/$/\r/' > "$drive/RUN.BAT"
}

# Writes the dosbox config: no sound, a 1:1 window where there is a display, C: the fresh folder.
write_config()
{
	cat > "$tmp/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[render]
scaler=none
aspect=false
frameskip=0
[dosbox]
machine=svga_s3
[cpu]
core=normal
cycles=fixed 10000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
mount c "$drive"
c:
call RUN.BAT
exit
CONF
}

# Runs dosbox headless until the batch file is done.
run_headless()
{
	write_config
	HOME=$tmp SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		timeout -k 10 "$run_limit" dosbox -conf "$tmp/dosbox.conf" -noconsole >"$tmp/dosbox.log" 2>&1 ||
		fail "dosbox did not end within $run_limit s (or failed): $(tail -3 "$tmp/dosbox.log")"
	[ -f "$drive/STATUS.TXT" ] || fail "the batch file recorded no status"
	[ -f "$drive/BEFORE.BIN" ] && [ -f "$drive/AFTER.BIN" ] || fail "a screen dump is missing"
}

expect_status()
{
	local status
	status=$(tr -d '\r\n ' < "$drive/STATUS.TXT")
	[ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# run_end_case NAME: the row of end_cases for NAME, run headless and checked; false when there is none.
run_end_case()
{
	prepare_end_case "$1" || return 1
	write_batch "$end_command"
	run_headless
	expect_status "$end_status"
	"expect_${end_screen}_screen"
}

# Starts a private X server with a 1024x768 screen and exports its DISPLAY.
start_x()
{
	# -noreset: a screenshot's connection ending must not reset the server
	# while dosbox is still opening its own.
	exec {display_fd}>"$tmp/display"
	Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -br -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
	pids+=($!)
	exec {display_fd}>&-
	local deadline=$((SECONDS + 60))
	until grep -q '^[0-9]' "$tmp/display" 2>/dev/null; do
		((SECONDS < deadline)) || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
		sleep 0.2
	done
	export DISPLAY=:$(head -1 "$tmp/display")
}

# Runs dosbox in a window on the private X display, in the background.
start_window()
{
	write_config
	HOME=$tmp SDL_AUDIODRIVER=dummy timeout -k 10 "$run_limit" dosbox -conf "$tmp/dosbox.conf" -noconsole \
		>"$tmp/dosbox.log" 2>&1 &
	pids+=($!)
	dosbox_pid=$!
}

# expect_picture WIDTH: waits for a screenshot of green text on magenta lines
# that are WIDTH dots wide, and fails if the first such screenshot shows any
# other width or colour.
expect_picture()
{
	local deadline=$((SECONDS + 90)) green magenta box width others
	while :; do
		((SECONDS < deadline)) ||
			fail "no screenshot showed green text on magenta lines $1 dots wide; the last one had" \
				"$(cat "$tmp/colours.txt" 2>/dev/null); dosbox said: $(tail -3 "$tmp/dosbox.log"); display $DISPLAY: $(ls /tmp/.X11-unix)"
		sleep 0.2
		import -window root "$tmp/shot.png" 2>/dev/null || continue
		convert "$tmp/shot.png" -format %c histogram:info:- > "$tmp/colours.txt"
		green=$(awk '/#55FF55/ { sub(":", "", $1); print $1 }' "$tmp/colours.txt")
		magenta=$(awk '/#AA00AA/ { sub(":", "", $1); print $1 }' "$tmp/colours.txt")
		# A few rows of text on the screen: enough to measure them.
		[ "${green:-0}" -gt 2000 ] && [ "${magenta:-0}" -gt 8000 ] || continue
		others=$(grep -cv -e '#000000' -e '#55FF55' -e '#AA00AA' "$tmp/colours.txt" || true)
		[ "$others" -eq 0 ] || fail "colours other than the roll's on the screen: $(cat "$tmp/colours.txt")"
		# The magenta runs as wide as the widest line on the screen.
		box=$(convert "$tmp/shot.png" -fill black -fuzz 0 +opaque '#AA00AA' -format %@ info:)
		width=${box%%x*}
		[ "$width" -eq "$1" ] && break
		[ "$width" -lt "$1" ] || fail "the magenta lines are $width dots wide, expected $1 ($box)"
	done
	# PICTURE_KEEP=PREFIX keeps the screenshot as PREFIX-WIDTH.png, to look at by hand.
	[ -z "${PICTURE_KEEP:-}" ] || cp "$tmp/shot.png" "$PICTURE_KEEP-$1.png"
}

# still_picture NAME WHAT: waits until screenshots showing magenta (the
# roll's background) stay the same for a second, so that a dosbox held up
# for a moment on a busy machine is not taken for a pause, and keeps the
# picture as NAME.png.
still_picture()
{
	local deadline=$((SECONDS + 90)) same=0
	while :; do
		((SECONDS < deadline)) || fail "the screen never stood still showing $2; dosbox said: $(tail -3 "$tmp/dosbox.log")"
		sleep 0.25
		import -window root "$tmp/still.png" 2>/dev/null || continue
		if ! convert "$tmp/still.png" -format %c histogram:info:- | grep -q '#AA00AA'; then
			same=0
		elif ((same > 0)) && [ "$(compare -metric AE "$tmp/still.png" "$tmp/$1.png" null: 2>&1 || true)" = 0 ]; then
			((++same < 4)) || return 0
		else
			same=1
			cp "$tmp/still.png" "$tmp/$1.png"
		fi
	done
}

# type_keys KEY...: the keys typed into the dosbox window.
type_keys()
{
	local id
	id=$(xdotool search --class dosbox 2>/dev/null | head -1)
	[ -n "$id" ] || fail "no dosbox window to type into"
	# Where the window lies, to name the cells of dots that differ.
	eval "$(xdotool getwindowgeometry --shell "$id")"
	window_x=$X window_y=$Y window_width=$WIDTH window_height=$HEIGHT
	xdotool mousemove --window "$id" 20 20 windowfocus --sync "$id" key "$@"
}

# wait_for_file NAME: waits until the batch file has written NAME on C:.
wait_for_file()
{
	local deadline=$((SECONDS + 90))
	until [ -f "$drive/$1" ]; do
		((SECONDS < deadline)) || fail "the batch file never wrote $1; dosbox said: $(tail -3 "$tmp/dosbox.log")"
		sleep 0.2
	done
}

# The keys typed before QUORLA.COM starts in the MidRoll case: to the top
# speed, harmless keys that bring one line each, then a pause (space), with
# 14 lines on the screen. Fifteen keys fill the BIOS keyboard buffer.
mid_roll_keys='+++xxxxxxxxxxx '

case $case_name in
Picture)
	# At 1 scan line a frame, with no keys at all: 45 lines of 40 columns,
	# each followed by tabs that run on past the screen's right edge, fill the
	# first three blocks but for 12 bytes; lines of 60 columns follow. First
	# the 40-column lines of the first three blocks, then, once the fourth
	# block is read, the 60-column lines.
	{
		document_lines 45 40 "$(printf '\t%.0s' $(seq 1050))"
		document_lines 2000 60
	} > "$drive/QUORLA.DOC"
	printf '@ECHO OFF\r\nQUORLA\r\n' > "$drive/RUN.BAT"
	start_x
	start_window
	expect_picture 320
	expect_picture 480
	;;
MidRoll | MidRollSample)
	# QUORLA.COM paused mid-roll against the emulated PC's display memory at
	# the same pause for the same document and keys, shown by SHOWCELL.COM:
	# the same dosbox draws both, so equal screenshots mean every cell's
	# glyph and colours are equal. The document: the glyphs above, or the
	# sample that comes with quorla.
	[ -n "$host_screen" ] || fail "no host_screen program given"
	if [ "$case_name" = MidRoll ]; then
		document_glyphs > "$drive/QUORLA.DOC"
	else
		cp "$(dirname "$0")/../../examples/quorla.doc" "$drive/QUORLA.DOC"
	fi
	"$host_screen" "$drive/QUORLA.DOC" "$mid_roll_keys" "$drive/HOST.BIN" || fail "host_screen found no pause"
	hex=$(printf '%s' "$mid_roll_keys" | od -An -v -tx1 | tr -d ' \n')
	write_batch "TYPEKEYS $hex"$'\n'"QUORLA" "SHOWCELL HOST.BIN"
	start_x
	start_window
	still_picture paused "QUORLA.COM paused"
	# Space ends the pause, Esc the run.
	type_keys space Escape
	wait_for_file AFTER.BIN
	still_picture host "the host's cells"
	type_keys space
	wait "$dosbox_pid" || fail "dosbox did not end (status $?): $(tail -3 "$tmp/dosbox.log")"
	expect_status 0
	expect_clean_screen
	# PICTURE_KEEP=DIR keeps both pictures there, cut to the window, to look at by hand.
	if [ -n "${PICTURE_KEEP:-}" ]; then
		for picture in paused host; do
			convert "$tmp/$picture.png" -crop "${window_width}x$window_height+$window_x+$window_y" +repage \
				"$PICTURE_KEEP/$picture.png"
		done
	fi
	differing=$(compare -metric AE "$tmp/paused.png" "$tmp/host.png" null: 2>&1 || true)
	if [ "$differing" != 0 ]; then
		# The box around the differing dots, as text cells of 8x16 dots.
		box=$(convert "$tmp/paused.png" "$tmp/host.png" -compose difference -composite -fuzz 0 -format %@ info:)
		IFS='x+' read -r w h x y <<< "$box"
		fail "$differing dots differ between QUORLA.COM paused and the host's cells, in rows" \
			"$(((y - window_y) / 16)) to $(((y + h - 1 - window_y) / 16)), columns" \
			"$(((x - window_x) / 8)) to $(((x + w - 1 - window_x) / 8))"
	fi
	;;
*)
	run_end_case "$case_name" || fail "no such case"
	;;
esac
echo "PASS ($case_name)"
