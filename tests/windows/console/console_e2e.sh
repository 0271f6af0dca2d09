#!/usr/bin/env bash
# The real quorla.exe shown in a console of wine's, which wine makes of a
# private tmux server's pane, run there by run_in_console.exe as a user's
# shell would run it: the sample's cells and colours at a pause, keys typed
# in the console, Ctrl-C, and the console given back as it was.
# Usage: console_e2e.sh WINE_RUN PREFIX QUORLA_EXE RUN_IN_CONSOLE_EXE SAMPLE LINUX_QUORLA CASE
set -euo pipefail
wine_run=$1
prefix=$2
quorla=$3
run_in_console=$4
sample=$5
linux_quorla=$6
case_name=$7
export LC_ALL=C.UTF-8

# shellcheck source=../../support/tmux_pane.sh
. "$(dirname "$0")/../../support/tmux_pane.sh"

fail() {
	echo "FAIL ($case_name): $*"
	echo "--- pane:"
	tmux_ capture-pane -p -t t 2>/dev/null || true
	echo "--- console state:"
	cat "$work/state" 2>/dev/null || true
	exit 1
}

finished() { grep -q '^status ' "$work/state" 2>/dev/null; }
# The reader waits for a key after the space (the trace is written out before every wait for a key).
paused() { grep -q ' key 20$' "$work/trace" 2>/dev/null; }

# Starts quorla.exe in the pane, with its keys from the pipe named, when one
# is; HARNESS_OPTIONS are run_in_console's.
start_pane() {
	mkdir -p "$work/doc"
	cp "$sample" "$work/doc/quorla.doc"
	cat > "$work/run.sh" <<SCRIPT
cd "$work/doc"
export PC_TRACE='$(winepath_of "$work/trace")'
"$wine_run" "$prefix" "$run_in_console" '$(winepath_of "$work/state")' ${HARNESS_OPTIONS:-} "$quorla" --display=terminal quorla.doc ${1:+< "$1"}
exec sleep 3600
SCRIPT
	tmux_ new-session -d -x 80 -y 25 -s t "bash --norc --noprofile $work/run.sh"
	wait_for [ -s "$work/state" ] || fail "run_in_console did not start"
}

# A Unix path as wine's Z: drive names it.
winepath_of() { printf 'Z:%s' "${1//\//\\}"; }

# The sample's title line is shown, bright green on magenta.
expect_picture() {
	wait_for shows 'a reader that rolls one document up the screen' || fail "the sample does not show"
	tmux_ capture-pane -p -e -t t | grep -m 1 'a reader that rolls' > "$work/line"
	grep -qP '\x1b\[([0-9]+;)*92(;[0-9]+)*m' "$work/line" || fail "no bright green foreground: $(cat -v "$work/line")"
	grep -qP '\x1b\[([0-9]+;)*45(;[0-9]+)*m' "$work/line" || fail "no magenta background: $(cat -v "$work/line")"
}

# The keys of a pause at a known key point: the fastest roll, 44 keys that
# do nothing, then a space.
pause_keys() {
	printf '++++'
	printf 'x%.0s' $(seq 44)
	printf ' '
}

# The Linux build's terminal at that pause, in a pane of its own, into $work/linux.
linux_pane_at_pause() {
	mkdir -p "$work/linux"
	cp "$sample" "$work/linux/quorla.doc"
	mkfifo "$work/linux/keys"
	exec 4<> "$work/linux/keys"
	tmux_ new-session -d -x 80 -y 25 -s l "cd '$work/linux' && env TERM=tmux-256color PC_DISPLAY=terminal \
		PC_TRACE='$work/linux/trace' '$linux_quorla' quorla.doc < keys; echo \$? > status; exec sleep 3600"
	pause_keys >&4
	linux_paused() { grep -q ' key 20$' "$work/linux/trace" 2>/dev/null; }
	wait_for linux_paused || fail "the Linux build did not pause"
	# The trace is written before the wait, the screen just before that: it stands still from here.
	local shown=""
	until [ -n "$shown" ] && [ "$shown" = "$(tmux_ capture-pane -p -t l)" ]; do
		shown=$(tmux_ capture-pane -p -t l)
		sleep 0.1
	done
	printf '%s\n' "$shown" > "$work/linux/pane"
	# The end of its keys ends its run.
	exec 4>&-
}

# Ends a pause with one Esc and the run with another. Wine's console takes
# two that come together as one, Alt+Esc: the second goes once the roll has
# gone on from the picture of the pause.
escape_twice() {
	local at_pause
	at_pause=$(pane_text)
	tmux_ send-keys -t t Escape
	rolled_on() { [ "$(pane_text)" != "$at_pause" ]; }
	wait_for rolled_on || fail "Esc did not end the pause"
	tmux_ send-keys -t t Escape
}

# quorla ended with this status, and the console is as it was before it: its
# buffer's size and window, colours, cursor, modes and title, and the line
# written on it before the run.
expect_ended() {
	wait_for finished || fail "quorla did not end"
	local status
	status=$(sed -n 's/^status //p' "$work/state")
	[ "$status" = "$1" ] || fail "exit status $status, not $1"
	[ "$(sed -n 's/^before //p' "$work/state")" = "$(sed -n 's/^after //p' "$work/state")" ] ||
		fail "the console is not given back as it was"
	wait_for shows "a line of the console's own before the run" || fail "the console's own line is gone"
}

case $case_name in
sample_at_pause)
	# Keys from a pipe, all there before the run, act at known key points:
	# the screen at the pause is that of the Linux terminal at the same pause.
	linux_pane_at_pause
	mkfifo "$work/keys"
	# Open both ways, so that neither end waits for the other.
	exec 3<> "$work/keys"
	start_pane "$work/keys"
	pause_keys >&3
	wait_for paused || fail "the keys did not pause the roll"
	expected() { [ "$(pane_text)" = "$(cat "$work/linux/pane")" ]; }
	wait_for expected || fail "the screen at the pause differs from Linux's: $(diff <(pane_text) "$work/linux/pane")"
	# The first Esc ends the pause; the second the run.
	printf '\033\033' >&3
	exec 3>&-
	expect_ended 0
	;;
typed_keys)
	# Keys typed in the console: faster, then a pause, then Esc twice.
	start_pane
	expect_picture
	tmux_ send-keys -t t + +
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause: $(grep ' key ' "$work/trace" | tr '\n' ' ')"
	grep -q ' key 2b$' "$work/trace" || fail "+ was not read"
	# The console's title is the run's, which wine passes on to the terminal.
	title_paused() { tmux_ display -p -t t '#{pane_title}' | grep -q '^quorla\.doc (.*paused.*code page 437) — quorla$'; }
	wait_for title_paused || fail "the title is $(tmux_ display -p -t t '#{pane_title}')"
	escape_twice
	expect_ended 0
	;;
ctrl_c)
	start_pane
	expect_picture
	tmux_ send-keys -t t C-c
	expect_ended 130
	;;
ctrl_break)
	# Typed into the console as soon as quorla has its screen.
	HARNESS_OPTIONS=--ctrl-break start_pane
	expect_ended 130
	;;
ctrl_c_in_pause)
	# The pause blocks in the wait for a key; Ctrl-C breaks it there too.
	start_pane
	expect_picture
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause"
	tmux_ send-keys -t t C-c
	expect_ended 130
	;;
small_console)
	# A console made smaller while paused shows the bottom rows, where lines come in.
	start_pane
	expect_picture
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause"
	pane_text > "$work/whole"
	tmux_ resize-window -t t -x 80 -y 12
	bottom_shown() { [ "$(pane_text)" = "$(tail -n 12 "$work/whole")" ]; }
	wait_for bottom_shown || fail "the 12 rows shown are not the bottom ones: $(pane_text)"
	tmux_ resize-window -t t -x 80 -y 25
	whole_shown() { [ "$(pane_text)" = "$(cat "$work/whole")" ]; }
	wait_for whole_shown || fail "the whole screen is not shown again: $(pane_text)"
	escape_twice
	expect_ended 0
	;;
*)
	echo "unknown case $case_name"
	exit 2
	;;
esac
echo "console_e2e $case_name: passed"
