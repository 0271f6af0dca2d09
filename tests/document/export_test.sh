#!/usr/bin/env bash
# --export of the real quorla where it must not lose or send astray what the
# user has: stopped by a signal, written to its own descriptors, and writes
# that fail. Every file it writes is bounded: the big source is a sparse file,
# and what is written goes to /dev/null or under a limit on the file size.
# Usage: export_test.sh QUORLA signals|descriptors|failed_writes
set -euo pipefail
quorla=$(realpath "$1")
part=$2
work=$(mktemp -d /tmp/quorla-export-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

printf 'one\ntwo\n' > a.txt

# Waits until process $1 is quorla (not the shell that starts it), catches
# SIGINT (its break handlers are in place) and has a descriptor past 2 whose
# target matches $2 (grep -E): it is in its export. The target is left in matched.
wait_for_descriptor() {
	local deadline=$((SECONDS + 20)) fd caught
	while [ "$SECONDS" -lt "$deadline" ]; do
		sleep 0.01
		[ "$(readlink /proc/"$1"/exe)" = "$quorla" ] || continue
		caught=$(sed -n 's/^SigCgt:\t*//p' /proc/"$1"/status 2>/dev/null || echo 0)
		(( 0x${caught:-0} & 2 )) || continue
		for fd in /proc/"$1"/fd/*; do
			matched=$(readlink "$fd" 2>/dev/null) || continue
			[ "${fd##*/}" -gt 2 ] && grep -qE "$2" <<<"$matched" && return 0
		done
	done
	return 1
}

# Sets status to that of process $1, which must end within 10 s: else it is
# killed and status is "running".
end_status() {
	local deadline=$((SECONDS + 10))
	while kill -0 "$1" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.01; done
	status=0
	if kill -0 "$1" 2>/dev/null; then
		kill -KILL "$1"
		wait "$1" 2>/dev/null || true
		status=running
		return
	fi
	{ wait "$1"; } 2>/dev/null || status=$?
}

# A signal ends the export at the next block, with the signal's status, removes
# what it wrote and leaves an existing OUT as it was: from /dev/zero to
# /dev/null, and from a regular file (which never gives EINTR) over a file.
#   signal | status
signals='
INT      | 130
TERM     | 143
HUP      | 129
KILL     | 137
'
run_signals() {
	# A terabyte of nothing: it costs no disk, and is read as fast as a file can be.
	truncate -s 1T sparse.txt
	local signal expected status pid
	while IFS='| ' read -r signal expected; do
		[ -n "$signal" ] || continue
		if [ "$signal" != KILL ]; then
			"$quorla" --export=/dev/null /dev/zero 2>err &
			pid=$!
			wait_for_descriptor "$pid" '^/dev/zero$' || fail "$signal: /dev/zero never exported"
			kill -"$signal" "$pid"
			end_status "$pid" 2>/dev/null
			[ "$status" = "$expected" ] || fail "/dev/zero to /dev/null, SIG$signal: status $status, $(cat err)"
		fi
		mkdir -p over && printf 'old\r\n' > over/out.doc
		# The limit keeps the disk safe should the signal go unseen: the run then fails with EFBIG instead.
		# It is high enough that the export outlasts the wait for it on a loaded machine: 256 MiB
		# took quorla 1.5 s, which a slow poll could miss whole.
		(ulimit -f 4194304 && exec "$quorla" -t --export=over/out.doc sparse.txt) 2>err &
		pid=$!
		wait_for_descriptor "$pid" '\(deleted\)$|/over/\.out\.doc\.' || fail "$signal: the file was never exported"
		kill -"$signal" "$pid"
		end_status "$pid" 2>/dev/null
		[ "$status" = "$expected" ] || fail "a file over out.doc, SIG$signal: status $status, $(cat err)"
		if [ "$signal" = KILL ] && [[ "$matched" != *"(deleted)" ]]; then
			echo "skipped SIGKILL leaving nothing: this file system makes no unnamed files" >&2
			rm -f over/.out.doc.*
		fi
		[ "$(ls -A over)" = out.doc ] && [ "$(cat over/out.doc)" = "$(printf 'old\r')" ] ||
			fail "SIG$signal left $(ls -A over | tr '\n' ' ') and out.doc: $(head -c 20 over/out.doc | od -c | head -2)"
	done <<<"$signals"
}

# A name of one of quorla's own descriptors is written to that descriptor: a log it
# appends to keeps its earlier lines, and the document comes after them.
#   name             | redirection
descriptors='
/dev/stdout        | 1
/dev/stderr        | 2
/dev/fd/3          | 3
/proc/self/fd/3    | 3
'
run_descriptors() {
	local name fd
	while IFS='| ' read -r name fd; do
		[ -n "$name" ] || continue
		printf 'earlier\n' > log
		eval "\"\$quorla\" --export=\"\$name\" a.txt $fd>>log" || fail "$name: status $?"
		[ "$(od -An -c log | tr -d ' \n')" = 'earlier\none\r\ntwo\r\n' ] || fail "$name >> log: $(od -c log | head -3)"
	done <<<"$descriptors"
}

# A write that fails (the file's size limit, a full file system) gives status 1 and
# a message, leaves no temporary file and an existing OUT as it was; a file
# replaced keeps its mode whatever the umask, and one of several hard links is
# split from the others with a word to the user.
run_failed_writes() {
	head -c 200000 /dev/zero | tr '\0' 'a' | fold -w 60 > long.txt
	mkdir limited && printf 'old\r\n' > limited/out.doc
	local status=0
	(ulimit -f 16 && exec "$quorla" --export=limited/out.doc long.txt) 2>err || status=$?
	[ "$status" = 1 ] && grep -qx "quorla: cannot write limited/out.doc: File too large" err ||
		fail "a write past the size limit: status $status, $(cat err)"
	[ "$(ls -A limited)" = out.doc ] && [ "$(cat limited/out.doc)" = "$(printf 'old\r')" ] ||
		fail "a write past the size limit left $(ls -A limited | tr '\n' ' ')"

	# A full file system, where a private mount of a small tmpfs can be made.
	if unshare -rm true 2>/dev/null || unshare -m true 2>/dev/null; then
		local user=-rm
		unshare -rm true 2>/dev/null || user=-m
		status=0
		unshare $user sh -c 'mkdir full && mount -t tmpfs -o size=64k tmpfs full && printf "old\r\n" > full/out.doc &&
			"$1" --export=full/out.doc long.txt 2>err; echo $? > full_status; ls -A full > full_left; cat full/out.doc > full_kept' \
			sh "$quorla"
		[ "$(cat full_status)" = 1 ] && grep -qx "quorla: cannot write full/out.doc: No space left on device" err ||
			fail "a full file system: status $(cat full_status), $(cat err)"
		[ "$(cat full_left)" = out.doc ] && [ "$(cat full_kept)" = "$(printf 'old\r')" ] ||
			fail "a full file system left $(tr '\n' ' ' < full_left)"
	else
		echo "skipped the full file system: no private mount can be made here" >&2
	fi

	printf 'old\r\n' > shared.doc && chmod 644 shared.doc
	printf 'old\r\n' > private.doc && chmod 600 private.doc
	(umask 077 && "$quorla" --export=shared.doc a.txt)
	(umask 022 && "$quorla" --export=private.doc a.txt)
	[ "$(stat -c %a shared.doc)" = 644 ] || fail "a file of mode 644 comes out $(stat -c %a shared.doc)"
	[ "$(stat -c %a private.doc)" = 600 ] || fail "a file of mode 600 comes out $(stat -c %a private.doc)"
	# A file with another hard link is replaced by one of its own, and the user is told.
	ln shared.doc other.doc
	"$quorla" --export=shared.doc long.txt 2>err || fail "over a hard link: status $?"
	[ "$(cat other.doc)" = "$(cat a.txt | sed 's/$/\r/')" ] && [ "$(stat -c %h shared.doc)" = 1 ] &&
		grep -qx "quorla: shared.doc is now a file of its own: its other hard link keeps the old content" err ||
		fail "over a hard link: $(cat err), links $(stat -c %h shared.doc)"
}

case $part in
signals) run_signals ;;
descriptors) run_descriptors ;;
failed_writes) run_failed_writes ;;
*) echo "no part $part" >&2; exit 2 ;;
esac
[ "$failures" = 0 ]
