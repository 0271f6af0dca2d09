#!/usr/bin/env bash
# Runs QUORLA.COM on a real DOS kernel, FreeDOS booted from a floppy in
# QEMU, in one of the cases below, and checks what it does and leaves.
#
#   freedos_test.sh CASE VGA QUORLA.COM QUORLA.elf PROGRAM_DIR HOST_SCREEN
#
# VGA is QEMU's display adapter (std, cirrus). PROGRAM_DIR holds the DOS
# test programs (SCRDUMP.COM, SMALLMEM.COM, CHILD.COM); HOST_SCREEN is the
# host_screen program, the emulated PC's screen at a pause. The floppy comes
# from FREEDOS_IMG, a FreeDOS boot floppy whose CONFIG.SYS starts COMMAND.COM
# with AUTOEXEC.BAT: without one the test is skipped (status 77).
#
# The test copies the floppy into a scratch folder, adds QUORLA.COM, the
# document, the test programs and its own AUTOEXEC.BAT (with mtools), and
# boots QEMU with no display. The batch file reports on the serial port
# (ECHO ... > COM1, a file here); the test types keys and reads display
# memory and ports through QMP (qmp.py); once the batch file is done, the
# screen dumps it wrote are taken back off the floppy.
#
# QEMU's picture is not checked: its text mode ignores the Preset Row Scan
# (the picture moves a whole row at a time), so the smooth roll is checked
# in the CRTC's registers here and in dosbox's picture by dosbox_test.sh.
set -euo pipefail
case_name=$1
vga=$2
quorla_com=$3
quorla_elf=$4
program_dir=$5
host_screen=$6
here=$(dirname "$0")

if [ -z "${FREEDOS_IMG:-}" ] || [ ! -f "$FREEDOS_IMG" ]; then
	echo "SKIP ($case_name): no FreeDOS boot floppy; set FREEDOS_IMG to one (now '${FREEDOS_IMG:-}')"
	exit 77
fi

# A run that has not ended by then has hung; the longest case takes about 20 s.
run_limit=120

tmp=$(mktemp -d)
qemu_pid=
cleanup()
{
	if [ -n "$qemu_pid" ]; then
		kill "$qemu_pid" 2>/dev/null || true
		wait "$qemu_pid" 2>/dev/null || true
	fi
	rm -rf "$tmp"
}
trap cleanup EXIT
drive=$tmp/a
mkdir "$drive"
. "$here/dos_cases.sh"

fail()
{
	echo "FAIL ($case_name, -vga $vga): $*" >&2
	[ ! -f "$tmp/serial.txt" ] || echo "the serial port had: $(tr -d '\r' < "$tmp/serial.txt" | tr '\n' '|')" >&2
	exit 1
}

qmp()
{
	/usr/bin/python3 "$here/qmp.py" "$tmp/qmp.sock" "$@"
}

# status_chain: batch lines that send the last program's exit status to the
# serial port as "STATUS n". IF ERRORLEVEL n holds for a status of n or more:
# a binary search takes 8 of them, where FreeCOM takes seconds over a chain
# of 256. Node i of the tree (1 the root, 2i and 2i+1 its halves) stands for
# the statuses from $2 on, $3 of them.
status_chain()
{
	local i=$1 first=$2 count=$3 half=$(($3 / 2))
	echo ":N$i"
	if [ "$count" -eq 1 ]; then
		echo "ECHO STATUS $first>COM1"
		echo "GOTO DUMP"
		return
	fi
	echo "IF ERRORLEVEL $((first + half)) GOTO N$((2 * i + 1))"
	echo "GOTO N$((2 * i))"
	status_chain $((2 * i)) "$first" "$half"
	status_chain $((2 * i + 1)) $((first + half)) "$half"
}

# write_batch COMMAND: the AUTOEXEC.BAT that dumps the screen, says GO,
# runs COMMAND, reports its status, dumps the screen again and says END.
write_batch()
{
	{
		echo '@ECHO OFF'
		echo 'SCRDUMP BEFORE.BIN'
		echo 'ECHO GO>COM1'
		echo "$1"
		status_chain 1 0 256
		echo ':DUMP'
		echo 'SCRDUMP AFTER.BIN'
		echo 'ECHO END>COM1'
	} | sed 's/$/\r/' > "$drive/AUTOEXEC.BAT"
}

# Boots the floppy with the drive's files on it, in the background.
boot()
{
	cp "$FREEDOS_IMG" "$tmp/floppy.img"
	chmod u+w "$tmp/floppy.img"
	mcopy -o -i "$tmp/floppy.img" "$drive"/* ::
	# retrace=precise: the retrace bit follows the mode's timing, where by
	# default it flips at every read and the roll would race.
	timeout -k 5 "$run_limit" qemu-system-i386 -display none -vga "$vga,retrace=precise" -m 16 \
		-drive "file=$tmp/floppy.img,if=floppy,format=raw" -boot a -nic none -no-reboot \
		-serial "file:$tmp/serial.txt" -qmp "unix:$tmp/qmp.sock,server=on,wait=off" \
		>"$tmp/qemu.log" 2>&1 &
	qemu_pid=$!
}

# wait_serial LINE: waits until the batch file has sent LINE.
wait_serial()
{
	local deadline=$((SECONDS + run_limit))
	until [ -f "$tmp/serial.txt" ] && tr -d '\r' < "$tmp/serial.txt" | grep -qx "$1"; do
		kill -0 "$qemu_pid" 2>/dev/null || fail "QEMU ended before the batch file sent $1: $(tail -3 "$tmp/qemu.log")"
		((SECONDS < deadline)) || fail "the batch file never sent $1"
		sleep 0.1
	done
}

# Waits until QUORLA.COM has hidden the cursor: it is rolling.
wait_rolling()
{
	local deadline=$((SECONDS + run_limit))
	wait_serial GO
	until (($(qmp crtc 0x0A 1 0) & 0x20)); do
		((SECONDS < deadline)) || fail "QUORLA.COM never hid the cursor"
		sleep 0.1
	done
}

# Waits for the batch file's end, ends QEMU and takes the screen dumps off the floppy.
finish()
{
	wait_serial END
	qmp quit
	wait "$qemu_pid" || true
	qemu_pid=
	mcopy -o -i "$tmp/floppy.img" ::BEFORE.BIN ::AFTER.BIN "$drive/" || fail "a screen dump is missing"
}

expect_status()
{
	local status
	status=$(tr -d '\r' < "$tmp/serial.txt" | sed -n 's/^STATUS //p')
	[ "$status" = "$1" ] || fail "exit status ${status:-none}, expected $1"
}

# QEMU's key names of the keys the reader knows.
key_plus=kp_add key_space=spc key_esc=esc

# find_cycle DUMP [CELLS]: the row cycle at whose key point the emulated PC's
# screen equals DUMP, the reader rolling the drive's document at 1 scan line
# a frame from the start: cell for cell, Preset Row Scan, Cursor Start and
# the mode, but for the first CELLS cells (DOS's ^C); fails when none does.
# Keys from the start bring the pause to key point n: n - 1 harmless keys,
# then a space.
find_cycle()
{
	local skip=$((${2:-0} * 2)) n=1 keys=' ' status
	# Past the roll's last key point host_screen finds no pause (status 1).
	while "$host_screen" "$drive/QUORLA.DOC" "$keys" "$tmp/host.bin" 2>/dev/null || { status=$?; false; }; do
		if cmp -s -i "$skip" "$1" "$tmp/host.bin"; then
			echo "$n"
			return
		fi
		keys="x$keys"
		n=$((n + 1))
	done
	[ "$status" -eq 1 ] || fail "host_screen failed (status $status)"
	fail "the screen of $(basename "$1") is the emulated PC's at none of the roll's $((n - 1)) key points"
}

# expect_caret_c: DOS's ^C at the top left of the screen the batch file dumped last.
expect_caret_c()
{
	local cells
	cells=$(od -An -v -tx1 -N 4 "$drive/AFTER.BIN" | tr -d ' ')
	[ "${cells:0:2}${cells:4:2}" = 5e43 ] || fail "no ^C at the top left, cells 0 and 1 are $cells"
}

# The CRTC samples taken at each speed.
samples=40

# expect_step STEP: CRTC register 08h sampled at random moments: only
# multiples of STEP, and below 16 one that is not a multiple of twice STEP.
expect_step()
{
	local values odd=0 value
	values=$(qmp crtc 0x08 "$samples" 60 | sort -n | uniq | tr '\n' ' ')
	for value in $values; do
		((value % $1 == 0)) || fail "Preset Row Scan $value at $1 scan lines a frame (values seen: $values)"
		((value / $1 % 2 == 0)) || odd=1
	done
	((odd || $1 == 16)) || fail "at $1 scan lines a frame only multiples of $((2 * $1)) seen: $values"
}

# The keyboard breaks: the key that breaks, and whether a space typed first
# pauses the roll. The program runs as CHILD.COM's child, which ends with
# how DOS ended it: 1 for a break.
#
# case               keys            paused
break_cases=(
	"CtrlC             ctrl-c          no"
	"CtrlCPaused       ctrl-c          yes"
	"CtrlBreak         ctrl-pause      no"
	"CtrlBreakPaused   ctrl-pause      yes"
)

# run_break_case NAME: the row of break_cases for NAME, run and checked; false when there is none.
run_break_case()
{
	local row name key paused
	for row in "${break_cases[@]}"; do
		read -r name key paused <<< "$row"
		[ "$name" = "$1" ] || continue
		document_glyphs > "$drive/QUORLA.DOC"
		write_batch 'CHILD QUORLA.COM'
		boot
		wait_rolling
		# Some row cycles in; a space read is a pause begun, the screen still from then on.
		sleep "$(shuf -i 1000-2500 -n 1)e-3"
		if [ "$paused" = yes ]; then
			qmp type "$key_space"
			qmp dump "$tmp/paused.bin"
		fi
		qmp keys "$key"
		finish
		expect_status 1
		# DOS ended it with no clean-up: the cursor it hid stays hidden.
		(($(od -An -tu1 -j 4161 -N 1 "$drive/AFTER.BIN") & 0x20)) || fail "the cursor is shown after the break"
		# The rest of the screen as the break found it: the pause's, or the roll's at a key point.
		expect_caret_c
		if [ "$paused" = yes ]; then
			cmp -s -i 4 "$tmp/paused.bin" "$drive/AFTER.BIN" ||
				fail "the screen changed past DOS's ^C: $(cmp -i 4 "$tmp/paused.bin" "$drive/AFTER.BIN" || true)"
		else
			find_cycle "$drive/AFTER.BIN" 2 >/dev/null
		fi
		return 0
	done
	return 1
}

cp "$quorla_com" "$drive/QUORLA.COM"
for program in SCRDUMP SMALLMEM CHILD; do
	cp "$program_dir/$program.COM" "$drive/"
done

case $case_name in
MidRoll)
	# A space typed some row cycles in pauses the roll at a key point: the
	# paused screen is the emulated PC's at that key point, which is found
	# by matching. Space ends the pause, Esc the run.
	document_glyphs > "$drive/QUORLA.DOC"
	write_batch QUORLA
	boot
	wait_rolling
	sleep "$(shuf -i 1000-2500 -n 1)e-3"
	qmp type "$key_space"
	qmp dump "$tmp/paused.bin"
	cycle=$(find_cycle "$tmp/paused.bin")
	qmp keys "$key_space" "$key_esc"
	finish
	expect_status 0
	expect_clean_screen
	echo "paused at row cycle $cycle"
	;;
Speeds)
	# At each speed, Preset Row Scan at random moments of a long roll.
	document_long > "$drive/QUORLA.DOC"
	write_batch QUORLA
	boot
	wait_rolling
	for step in 1 2 4 8 16; do
		# The plus read, the next smooth steps take the new step.
		[ "$step" -eq 1 ] || qmp type "$key_plus"
		expect_step "$step"
	done
	qmp keys "$key_esc"
	finish
	expect_status 0
	expect_clean_screen
	;;
*)
	if ! run_break_case "$case_name"; then
		prepare_end_case "$case_name" || fail "no such case"
		write_batch "$end_command"
		boot
		finish
		expect_status "$end_status"
		"expect_${end_screen}_screen"
	fi
	;;
esac
echo "PASS ($case_name, -vga $vga)"
