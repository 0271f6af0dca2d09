#!/usr/bin/env bash
# The real quorla shown by its terminal frontend in a private tmux server:
# the picture and its colours, its title, the keys, every way a run ends, and
# the terminal given back as it was, its title too.
# Usage: terminal_e2e.sh QUORLA CASE
set -euo pipefail
quorla=$1
case_name=$2
export LC_ALL=C.UTF-8

# shellcheck source=../support/tmux_pane.sh
. "$(dirname "$0")/../support/tmux_pane.sh"

fail() {
	echo "FAIL ($case_name): $*"
	echo "--- pane:"
	tmux_ capture-pane -p -t t 2>/dev/null || true
	exit 1
}

pane_codes() { tmux_ capture-pane -p -e -t t; }
# What the terminal is doing besides its text: screen, cursor, modes, scroll region.
pane_state() {
	tmux_ display -p -t t '#{alternate_on} #{cursor_flag} #{cursor_x},#{cursor_y} #{insert_flag} #{keypad_cursor_flag} #{keypad_flag} #{mouse_any_flag} #{wrap_flag} #{origin_flag} #{scroll_region_upper},#{scroll_region_lower}'
}
pane_title() { tmux_ display -p -t t '#{pane_title}'; }
alternate_screen() { [ "$(tmux_ display -p -t t '#{alternate_on}')" = "$1" ]; }
finished() { [ -f "$work/status" ]; }
# The roll is paused: the space has been read and the reader waits for the next key
# (the trace is written out before every wait for a key).
paused() { grep -q ' key 20$' "$work/trace" 2>/dev/null; }

# A document of numbered lines with code page 437 shading glyphs in it.
make_document() {
	mkdir -p "$work/doc"
	for i in $(seq 1 "$1"); do
		printf 'quorla test line %04d \xb0\xb1\xb2 end\r\n' "$i"
	done > "$work/doc/quorla.doc"
}

# Starts the pane: it shows a line of its own, records the terminal modes,
# waits for a key typed without echo, then runs quorla with the given input.
# The cursor stands at the start of a line, as after a command typed to a
# shell: ncurses ends with a carriage return. With a second argument, quorla
# runs in a script of its own with that command after it; else it is the
# script. The pane's own shell outlives a Ctrl-C (its trap), to tell the status,
# and what it says of how quorla ended goes to shell.err, not the pane.
# FEED, when set, is a pipeline put in front of quorla; TRACE_TO names the
# trace in place of $work/trace; ARGS are quorla's arguments; PANE_ENV its
# settings in place of PC_DISPLAY=terminal.
start_pane() {
	local input=$1 after=${2:-} trace_to=${TRACE_TO:-$work/trace}
	local settings=${PANE_ENV:-PC_DISPLAY=terminal}
	local run='exec env '$settings' PC_TRACE="'$trace_to'" "$0" '"${ARGS:-}"
	[ -z "$after" ] || run='env '$settings' PC_TRACE="'$trace_to'" "$0" '"${ARGS:-}"'; '$after
	mkdir -p "$work/doc"
	cat > "$work/run.sh" <<SCRIPT
exec 2>"$work/shell.err"
cd "$work/doc"
printf '\033[33mbefore quorla\033[0m\\n'
stty -g > "$work/stty.before"
read -r -s -n 1 _
trap : INT
${FEED:-} bash -c 'echo \$\$ > "$work/pid"; $run' "$quorla" $input
status=\$?
stty -g > "$work/stty.after"
echo \$status > "$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 3600
SCRIPT
	tmux_ new-session -d -x 80 -y 25 -s t "env TERM=tmux-256color bash --norc --noprofile $work/run.sh"
	wait_for [ -f "$work/stty.before" ] || fail "the pane did not start"
	wait_for shows "before quorla" || fail "the pane shows nothing"
	before_text=$(pane_text)
	before_state=$(pane_state)
	before_title=$(pane_title)
	tmux_ send-keys -t t g
	wait_for [ -s "$work/pid" ] || fail "quorla did not start"
}

expect_ended() {
	wait_for finished || fail "quorla did not end"
	local status
	status=$(cat "$work/status")
	[ "$status" = "$1" ] || fail "exit status $status, not $1"
	cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
	[ "$(pane_state)" = "$before_state" ] || fail "terminal state $(pane_state), not $before_state"
	[ "$(pane_text)" = "$before_text" ] || fail "the pane is not as it was"
	# The title quorla set is popped, and no kitty graphics query went out, which tmux would keep as
	# the pane's title.
	[ "$(pane_title)" = "$before_title" ] || fail "the pane's title is $(pane_title), not $before_title"
}

# The document shows in its colours: bright green on magenta, the glyphs as Unicode.
document_line_shown() {
	pane_codes > "$work/codes"
	grep -m 1 'quorla test line [0-9]\{4\} ░▒▓ end' "$work/codes" > "$work/line"
}
# The pane's title is the window's: the document, how far it has rolled, the code page.
titled() { pane_title | grep -q '^quorla\.doc (.*code page 437) — quorla$'; }
expect_picture() {
	wait_for document_line_shown || fail "the document does not show"
	wait_for titled || fail "the pane's title is $(pane_title)"
	alternate_screen 1 || fail "not on the alternate screen"
	grep -qP '\x1b\[([0-9]+;)*92(;[0-9]+)*m' "$work/line" || fail "no bright green foreground: $(cat -v "$work/line")"
	grep -qP '\x1b\[([0-9]+;)*45(;[0-9]+)*m' "$work/line" || fail "no magenta background: $(cat -v "$work/line")"
	# 80 columns, no more: the rest of a row is black cells.
	[ "$(pane_text | awk '{ if (length($0) > 80) print }')" = "" ] || fail "rows wider than 80 columns"
}

case $case_name in
esc)
	make_document 200
	start_pane ""
	expect_picture
	tmux_ send-keys -t t Escape
	expect_ended 0
	;;
ctrl_c)
	make_document 200
	start_pane ""
	expect_picture
	tmux_ send-keys -t t C-c
	expect_ended 130
	;;
ctrl_c_ends_the_calling_script)
	# Ctrl-C ends quorla by SIGINT, so the shell script that ran it stops as well.
	make_document 200
	start_pane "" "echo next command > $work/next"
	expect_picture
	tmux_ send-keys -t t C-c
	expect_ended 130
	[ ! -e "$work/next" ] || fail "the script went on after the Ctrl-C"
	;;
ctrl_c_in_pause)
	# The pause blocks in the wait for a key; Ctrl-C breaks it there too.
	make_document 200
	start_pane ""
	expect_picture
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause"
	tmux_ send-keys -t t C-c
	expect_ended 130
	;;
sigterm | sighup | sigquit | sigusr1 | sigusr2 | sigalrm | sigsegv | sigbus | sigfpe | sigill | sigtrap | sigsys | sigabrt)
	# Every signal that would end quorla gives the terminal back first, then ends
	# it by that signal. A fault, sent from outside here, ends it at once, as an
	# uncaught exception's abort does: the terminal is given back all the same,
	# from what was set aside when it was taken over.
	ulimit -c 0
	make_document 200
	start_pane ""
	expect_picture
	signal=${case_name#sig}
	signal=${signal^^}
	kill -"$signal" "$(cat "$work/pid")"
	expect_ended $((128 + $(kill -l "$signal")))
	# quorla ended by the signal itself, as the shell tells.
	case $signal in
	TERM) said=Terminated ;;
	HUP) said=Hangup ;;
	QUIT) said=Quit ;;
	USR1) said="User defined signal 1" ;;
	USR2) said="User defined signal 2" ;;
	ALRM) said="Alarm clock" ;;
	SEGV) said="Segmentation fault" ;;
	BUS) said="Bus error" ;;
	FPE) said="Floating point exception" ;;
	ILL) said="Illegal instruction" ;;
	TRAP) said="Trace/breakpoint trap" ;;
	SYS) said="Bad system call" ;;
	ABRT) said=Aborted ;;
	esac
	grep -q "$said" "$work/shell.err" || fail "the shell saw no signal: $(cat "$work/shell.err")"
	;;
trace_pipe_closed)
	# The trace goes to a pipe whose reader leaves early: no SIGPIPE kills quorla
	# with the terminal taken; the write fails instead, the run ends with status 1,
	# and the terminal comes back. The keys (the fastest roll, for trace enough
	# to fill its buffer twice) come from a file: typed ones could reach the
	# shell once the run has ended, and be echoed there.
	make_document 1000
	printf '++++' > "$work/keys"
	mkfifo "$work/trace.fifo"
	(head -c 100 < "$work/trace.fifo" > /dev/null; touch "$work/head.done") &
	TRACE_TO=$work/trace.fifo start_pane "< $work/keys"
	wait_for finished || fail "quorla did not end at the failed write"
	[ -f "$work/head.done" ] || fail "the trace was not written"
	expect_ended 1
	grep -q 'trace\.fifo' "$work/shell.err" || fail "no message names the trace: $(cat "$work/shell.err")"
	;;
keys_during_probe)
	# The document comes late down a pipe; keys typed meanwhile reach the reader
	# once the terminal is taken over, though the probe of the terminal read them.
	make_document 200
	FEED="(sleep 2; cat $work/doc/quorla.doc) |" ARGS=- start_pane ""
	tmux_ send-keys -t t + + + +
	wait_for document_line_shown || fail "the document does not show"
	four_keys() { [ "$(grep -c ' key 2b$' "$work/trace" 2>/dev/null)" -ge 4 ]; }
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause"
	four_keys || fail "the keys typed before the document came were lost: $(grep ' key ' "$work/trace" | tr '\n' ' ')"
	tmux_ send-keys -t t Escape
	wait_for finished || fail "quorla did not end"
	[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), not 0"
	cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed"
	;;
small_terminal)
	# A terminal of fewer rows shows the bottom ones, where lines come in.
	make_document 200
	start_pane ""
	expect_picture
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause"
	pane_text > "$work/whole"
	grep -q '^ *$' "$work/whole" || fail "no blank rows above the lines come in: $(cat "$work/whole")"
	tmux_ resize-window -t t -x 80 -y 12
	bottom_shown() { [ "$(pane_text)" = "$(tail -n 12 "$work/whole")" ]; }
	wait_for bottom_shown || fail "the 12 rows shown are not the bottom ones: $(pane_text)"
	tmux_ resize-window -t t -x 80 -y 25
	tmux_ send-keys -t t Escape Escape
	expect_ended 0
	;;
record_keys)
	# Keys typed during a recording act at once, with no Enter after them.
	make_document 20000
	ARGS="--record=$work/roll.gif" start_pane ""
	tmux_ send-keys -t t Escape
	wait_for finished || fail "Esc did not end the recording"
	[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), not 0"
	grep -q ' key 1b$' "$work/trace" || fail "Esc was not read"
	[ -s "$work/roll.gif" ] || fail "no recording"
	cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed"
	;;
unknown_term | unknown_term_asked)
	# A TERM with no terminfo entry is said, with its name, and nothing rolls
	# unseen: with no window to open either, quorla ends with status 1.
	make_document 20
	settings="-u DISPLAY -u WAYLAND_DISPLAY -u PC_DISPLAY TERM=quorla-no-such-terminal"
	[ "$case_name" = unknown_term ] || settings="$settings PC_DISPLAY=terminal"
	PANE_ENV=$settings start_pane ""
	expect_ended 1
	grep -q 'terminfo entry.*quorla-no-such-terminal' "$work/shell.err" ||
		fail "no word of the missing terminfo entry: $(cat "$work/shell.err")"
	;;
no_document)
	start_pane ""
	expect_ended 255
	;;
end_of_redirected_keys)
	# A space pauses; the pause then meets the end of the keys: a break, not a hang.
	make_document 200
	printf ' ' > "$work/keys"
	start_pane "< $work/keys"
	expect_ended 130
	;;
keys_and_resize)
	# Fast to the top, pause, then a smaller and a larger terminal while paused.
	make_document 3000
	start_pane ""
	# Keys typed before quorla has the terminal would be echoed by it onto the normal screen.
	expect_picture
	tmux_ send-keys -t t + + + +
	top_has_text() { pane_text | head -1 | grep -q 'quorla test line'; }
	wait_for top_has_text || fail "the roll did not speed up"
	tmux_ send-keys -t t Space
	wait_for paused || fail "space did not pause"
	tmux_ resize-window -t t -x 40 -y 10
	small() {
		[ "$(pane_text | wc -l)" -eq 10 ] && pane_text | head -1 | grep -q '^quorla test line [0-9]* ░▒▓ end$' && \
			[ "$(pane_text | awk '{ if (length($0) > 40) print }')" = "" ]
	}
	wait_for small || fail "the small terminal does not show the top left of the picture"
	tmux_ resize-window -t t -x 100 -y 30
	large() {
		[ "$(pane_text | sed -n 25p | grep -c 'quorla test line')" -eq 1 ] && [ -z "$(pane_text | sed -n 26,30p | tr -d ' \n')" ]
	}
	wait_for large || fail "the large terminal does not show the whole picture at the top left"
	tmux_ resize-window -t t -x 80 -y 25
	# The first Esc only ends the pause; the second ends the run.
	tmux_ send-keys -t t Escape Escape
	expect_ended 0
	;;
*)
	echo "unknown case $case_name"
	exit 2
	;;
esac
echo "terminal_e2e $case_name: passed"
