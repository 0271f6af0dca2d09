#!/usr/bin/env bash
# The real quorla binary with no display: one case a call, named as $1.
# Usage: headless_run.sh CASE PATH-TO-QUORLA
set -euo pipefail
case_name=$1
quorla=$(realpath "$2")
work=$(mktemp -d /tmp/quorla-headless-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PC_DISPLAY=none PC_TRACE="$work/trace"

fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -5 "$work/trace" >&2; exit 1; }
expect_status() { [ "$1" = "$2" ] || fail "exit status $1, expected $2"; }
expect_line() { grep -qxF -- "$1" trace || fail "no trace line '$1'"; }
expect_last() { [ "$(tail -1 trace)" = "$1" ] || fail "last trace line '$(tail -1 trace)', expected '$1'"; }
# Runs quorla with standard input from $1 (a file, or - for none at all), keeping its status.
run() {
	local input=$1 status=0
	if [ "$input" = - ]; then "$quorla" <&- >out 2>err || status=$?
	else "$quorla" <"$input" >out 2>err || status=$?; fi
	echo "$status"
}
# Waits until the trace has a line matching $1, for up to 20 s.
wait_for_trace() {
	for _ in $(seq 200); do grep -q -- "$1" trace 2>/dev/null && return 0; sleep 0.1; done
	fail "trace never showed '$1'"
}

case $case_name in
two_lines)
	printf 'abc\r\ndef\r\n' > quorla.doc
	expect_status "$(run /dev/null)" 0
	[ "$(head -7 trace)" = "$(printf '%s\n' '0 open quorla.doc ok' '0 read 16384 10' '0 mode 03' '0 crtc 0a 2d' '0 crtc 08 01' '1 frame c2dd4a7ac5f95433' '1 crtc 08 02')" ] \
		|| fail "trace starts: $(head -7 trace)"
	[ "$(tail -3 trace)" = "$(printf '%s\n' '448 close' '448 mode 03' '448 exit 0')" ] || fail "trace ends: $(tail -3 trace)"
	[ "$(grep -c ' frame ' trace)" = 448 ] || fail "not one frame line a frame"
	[ ! -s out ] && [ ! -s err ] || fail "quorla printed something"
	;;
keys_from_stdin)
	# 0x03 is a key like any other when the keys are redirected.
	printf 'abc\r\ndef\r\n' > quorla.doc
	printf '++\003\033' > keys
	expect_status "$(run keys)" 0
	[ "$(grep -o 'key ..$' trace | tr '\n' ' ')" = "key 2b key 2b key 03 key 1b " ] || fail "keys read: $(grep key trace)"
	expect_last "32 exit 0"   # key points at frames 16, 24, 28 and 32
	;;
end_of_keys_in_a_pause)
	printf 'abc\r\n' > quorla.doc
	printf ' ' > keys
	expect_status "$(run keys)" 130
	expect_last "16 exit 130"
	grep -q ' close$' trace && fail "a break must not run the shutdown"
	;;
stdin_closed)
	printf 'abc\r\n' > quorla.doc
	expect_status "$(run -)" 0
	grep -q ' key ' trace && fail "keys read from a closed standard input"
	expect_last "432 exit 0"
	;;
not_a_document)
	for kind in missing directory fifo device unreadable; do
		rm -rf quorla.doc trace
		case $kind in
		missing) ;;
		directory) mkdir quorla.doc ;;
		fifo) mkfifo quorla.doc ;;
		device) ln -s /dev/zero quorla.doc ;;
		unreadable) printf 'secret\r\n' > quorla.doc; chmod 000 quorla.doc ;;
		esac
		status=0
		if [ "$kind" = unreadable ] && [ "$(id -u)" = 0 ]; then
			# Root reads everything: take the part of a user who may not.
			# A copy of quorla in the scratch folder: the build's own folder may be closed to that user.
			chmod 777 "$work"
			cp "$quorla" "$work/quorla-as-nobody"
			setpriv --reuid=nobody --regid=nogroup --clear-groups env PC_TRACE="$work/trace" "$work/quorla-as-nobody" </dev/null >out 2>err || status=$?
		else
			"$quorla" </dev/null >out 2>err || status=$?
		fi
		[ "$status" = 255 ] || fail "$kind: exit status $status, expected 255"
		[ "$(cat trace)" = "$(printf '0 open quorla.doc fail\n0 exit 255')" ] || fail "$kind: trace $(cat trace)"
		[ ! -s out ] && [ ! -s err ] || fail "$kind: quorla printed something"
	done
	;;
signals)
	printf 'abc\r\ndef\r\n' > quorla.doc
	for signal in TERM:143 HUP:129 INT:130; do
		name=${signal%:*} want=${signal#*:}
		rm -f trace keys; mkfifo keys
		# The space waits in the FIFO before quorla starts, so its first key point
		# takes it; the pause then waits on a key that never comes, with the key
		# source held open.
		exec 3<>keys
		printf ' ' >&3
		"$quorla" <keys >out 2>err & pid=$!
		wait_for_trace 'key 20'
		kill -"$name" "$pid"
		status=0; wait "$pid" || status=$?
		exec 3>&-
		[ "$status" = "$want" ] || fail "SIG$name: exit status $status, expected $want"
		expect_last "16 exit $want"
	done
	;;
long_line)
	# One line of 3 MB: the column must not wrap round into the visible rows.
	{ head -c 3000000 /dev/zero | tr '\0' 'L'; printf '\r\nlast\r\n'; } > quorla.doc
	printf '\033' > keys
	expect_status "$(run keys)" 0
	# The first block, then a refill each time a block has been taken, all in the first row move.
	expect_line "15 read 16384 16384"
	[ "$(grep -c ' read 16384 16384$' trace)" = 183 ] || fail "the document was not read block after block"
	expect_line "15 read 16384 1736"
	;;
no_line_end)
	# Bytes that never end a line: the reader reads on with no frame and no key
	# point, and a signal must still end it within a block.
	truncate -s 1T sparse.doc
	for input in zeros sparse text_zeros; do
		for signal in INT:130 TERM:143 HUP:129; do
			name=${signal%:*} want=${signal#*:}
			rm -f trace
			case $input in
			zeros) "$quorla" - </dev/zero >out 2>err & ;;
			sparse) "$quorla" sparse.doc </dev/null >out 2>err & ;;
			text_zeros) "$quorla" -t - </dev/zero >out 2>err & ;;
			esac
			pid=$!
			wait_for_trace 'read 16384 16384'
			kill -"$name" "$pid"
			# A run deaf to the signal is ended after 20 s, and fails.
			status=0
			for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
			kill -KILL "$pid" 2>/dev/null && fail "$input: SIG$name did not end the run"
			wait "$pid" || status=$?
			[ "$status" = "$want" ] || fail "$input, SIG$name: exit status $status, expected $want"
			tail -1 trace | grep -qx "[0-9]* exit $want" || fail "$input, SIG$name: last trace line $(tail -1 trace)"
			grep -q ' mode 03$' trace || fail "$input: the screen was never set up"
		done
	done
	;;
no_line_end_in_terminal)
	# The same in a terminal: the signal ends the run and the terminal is given back.
	socket="quorla-headless-$$"
	tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
	# A run deaf to signals is ended with the test.
	trap '! [ -f pid ] || kill -KILL "$(cat pid)" 2>/dev/null || true; tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
	cat > run.sh <<SCRIPT
bash -c 'echo \$\$ > "$work/pid"; exec env PC_DISPLAY=terminal PC_TERMINAL_GRAPHICS=text "\$0" - </dev/zero' "$quorla"
echo \$? > "$work/status.tmp"; mv "$work/status.tmp" "$work/status"
exec sleep 3600
SCRIPT
	tmux_ new-session -d -x 80 -y 25 -s t "env TERM=tmux-256color bash --norc --noprofile $work/run.sh"
	wait_for_trace 'read 16384 16384'
	[ "$(tmux_ display -p -t t '#{alternate_on}')" = 1 ] || fail "quorla did not take the screen"
	kill -TERM "$(cat pid)"
	for _ in $(seq 200); do [ -f status ] && break; sleep 0.1; done
	[ -f status ] || fail "SIGTERM did not end the run"
	[ "$(cat status)" = 143 ] || fail "exit status $(cat status), expected 143"
	[ "$(tmux_ display -p -t t '#{alternate_on} #{cursor_flag}')" = "0 1" ] \
		|| fail "the terminal was not given back: $(tmux_ display -p -t t '#{alternate_on} #{cursor_flag}')"
	;;
trace_write_errors)
	# A trace that cannot be written all through ends the run with status 1 and
	# says why once the screen is back; it never passes for a whole trace. The
	# signals a failed write may raise (SIGXFSZ, SIGPIPE) are ignored from
	# outside, so that the write's own error is what the run sees.
	for i in $(seq 3000); do printf 'line %04d\r\n' "$i"; done > quorla.doc
	mkdir full
	for kind in dev_full in_a_pause full_disk file_size_limit closed_pipe; do
		rm -f full/trace err
		status=0
		case $kind in
		dev_full) path=/dev/full
			"$quorla" --trace=$path </dev/null >out 2>err || status=$? ;;
		in_a_pause) path=/dev/full
			# The first write of the trace is the one before the pause: the run must
			# not wait there for a key that never comes.
			rm -f keys; mkfifo keys; exec 3<>keys; printf ' ' >&3
			timeout 20 "$quorla" --trace=$path <keys >out 2>err || status=$?
			exec 3>&- ;;
		full_disk) path=$work/full/trace
			# A 64 KB tmpfs of a mount namespace of its own, which needs no root.
			unshare --user --map-root-user --mount sh -c \
				'mount -t tmpfs -o size=64k tmpfs full && exec "$0" --trace="$1"' "$quorla" "$path" \
				</dev/null >out 2>err || status=$? ;;
		file_size_limit) path=$work/full/trace
			(ulimit -f 16; trap '' XFSZ; exec "$quorla" --trace="$path") </dev/null >out 2>err || status=$? ;;
		closed_pipe)
			(trap '' PIPE; exec "$quorla" --trace=>(head -c 100 >/dev/null)) </dev/null >out 2>err || status=$?
			path=$(grep -o '/[a-z/]*[0-9]*' err | head -1) ;;
		esac
		[ "$status" = 1 ] || fail "$kind: exit status $status, expected 1"
		[ "$(cat err)" = "quorla: cannot write the trace to $path: $(case $kind in
			dev_full | in_a_pause | full_disk) echo 'No space left on device' ;;
			file_size_limit) echo 'File too large' ;;
			closed_pipe) echo 'Broken pipe' ;;
			esac)" ] || fail "$kind: said '$(cat err)'"
		if [ -f full/trace ]; then
			tail -1 full/trace | grep -q ' exit ' && fail "$kind: the cut trace ends as a whole one"
			[ "$(wc -l < full/trace)" -gt 100 ] || fail "$kind: the trace was not written up to the failure"
		fi
	done
	;;
*)
	fail "no case $case_name"
	;;
esac
echo "ok: $case_name"
