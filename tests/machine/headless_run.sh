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
*)
	fail "no case $case_name"
	;;
esac
echo "ok: $case_name"
