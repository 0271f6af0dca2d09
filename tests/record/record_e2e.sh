#!/usr/bin/env bash
# The real quorla binary recording a run: one case a call, named as $1.
# Usage: record_e2e.sh CASE PATH-TO-QUORLA SAMPLE-DOCUMENT
set -euo pipefail
case_name=$1
quorla=$(realpath "$2")
sample=$(realpath "$3")
work=$(mktemp -d /tmp/quorla-record-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out

fail() { echo "FAIL: $*" >&2; cat err >&2 2>/dev/null || true; exit 1; }
expect_status() { [ "$1" = "$2" ] || fail "exit status $1, expected $2"; }
# Nothing at all in out/ but the names given: no partial file, no temporary one.
expect_files() {
	local want got
	want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
	got=$(ls -A out | sort)
	[ "$got" = "$want" ] || fail "out/ holds '$got', expected '$want'"
}
# Runs quorla with standard input from $1 and the other arguments, keeping its status.
run() {
	local input=$1 status=0
	shift
	"$quorla" "$@" <"$input" >stdout 2>err || status=$?
	echo "$status"
}
wait_for_trace() {
	for _ in $(seq 200); do grep -q -- "$1" trace 2>/dev/null && return 0; sleep 0.1; done
	fail "trace never showed '$1'"
}

case $case_name in
esc_part_way)
	# Esc at the third key point: the run ends well, part-way, and the file is whole.
	for name in roll.gif roll.mp4 roll.webm; do
		printf '++\033' > keys
		expect_status "$(run keys --record="out/$name" --trace=trace "$sample")" 0
		[ ! -s stdout ] && [ ! -s err ] || fail "$name: quorla printed something"
		expect_files "$name"
		frames=$(grep -c ' frame ' trace)
		grep -q "^$frames exit 0\$" trace || fail "$name: the run did not end at frame $frames"
		[ "$frames" -lt 1000 ] || fail "$name: Esc did not stop the run part-way"
		case $name in
		*.gif) [ "$(head -c 6 "out/$name")" = GIF89a ] || fail "$name is no GIF" ;;
		*)
			got=$(ffprobe -v error -count_frames -select_streams v:0 \
				-show_entries stream=nb_read_frames -of csv=p=0 "out/$name")
			[ "$got" = "$frames" ] || fail "$name holds $got frames, the run showed $frames"
			;;
		esac
		rm "out/$name"
	done
	;;
break_in_pause)
	# SIGTERM while the reader waits in a pause for a key from a FIFO: a break,
	# and no file under the name nor a temporary one beside it.
	mkfifo keys
	exec 3<>keys
	printf ' ' >&3
	"$quorla" --record=out/roll.mp4 --trace=trace "$sample" <keys >stdout 2>err & pid=$!
	wait_for_trace 'key 20'
	kill -TERM "$pid"
	status=0; wait "$pid" || status=$?
	exec 3>&-
	expect_status "$status" 143
	expect_files
	;;
unwritable_out)
	# Each is found before the document is read: no trace, nothing written.
	mkdir out/roll.gif
	for name in out/roll.gif missing/roll.gif /proc/roll.gif; do
		expect_status "$(run /dev/null --record="$name" --trace=trace "$sample")" 1
		grep -q "^quorla: cannot record to $name: " err || fail "$name: message '$(cat err)'"
		[ ! -e trace ] || fail "$name: the run started"
	done
	expect_files roll.gif
	;;
unknown_extension)
	for name in roll.avi roll .gif roll.gif.part; do
		expect_status "$(run /dev/null --record="out/$name" --trace=trace "$sample")" 1
		[ "$(cat err)" = "quorla: cannot record to out/$name: the name must end in .gif, .mp4 or .webm" ] \
			|| fail "$name: message '$(cat err)'"
		[ ! -e trace ] || fail "$name: the run started"
	done
	expect_files
	;;
file_too_big)
	# Writes that fail part-way, as on a full disk (a file size limit, its signal
	# ignored so that writes fail with EFBIG): status 1 with the reason, and no file.
	for name in roll.gif roll.mp4 roll.webm; do
		status=0
		(trap '' XFSZ; ulimit -f 200; exec "$quorla" --record="out/$name" "$sample") </dev/null >stdout 2>err || status=$?
		expect_status "$status" 1
		grep -q "^quorla: cannot record to out/$name: " err || fail "$name: message '$(cat err)'"
		expect_files
	done
	;;
video_without_ffmpeg)
	# Without the video writer beside it, or with FFmpeg's libraries that cannot be
	# loaded: video ends with 1 and says what to install, the rest works as ever.
	mkdir alone with broken
	cp "$quorla" alone/
	cp "$quorla" "$(dirname "$quorla")/quorla_video.so" with/
	echo 'no library' > broken/libavcodec.so.59
	export LD_LIBRARY_PATH=$PWD/broken
	printf '\033' > keys
	for program in alone/quorla with/quorla; do
		quorla=$program
		expect_status "$(run /dev/null --version)" 0
		expect_status "$(run keys --record=out/roll.gif "$sample")" 0
		expect_files roll.gif
		rm out/roll.gif
		for name in roll.mp4 roll.webm; do
			expect_status "$(run keys --record="out/$name" "$sample")" 1
			case $program in
			alone/*) grep -q "^quorla: cannot record to out/$name: quorla's video writer is missing (" err ;;
			*) grep -q "^quorla: cannot record to out/$name: video needs FFmpeg's libraries; install libavformat[0-9]*, libavcodec[0-9]* and libswscale[0-9]* (" err ;;
			esac || fail "$program $name: message '$(cat err)'"
			expect_files
		done
	done
	;;
no_thread)
	# Threads cannot start (each would take a 4 GB stack in a 3 GB address space):
	# every format says so and ends with 1, leaving no file.
	for name in roll.gif roll.mp4 roll.webm; do
		status=0
		(ulimit -s 4000000; ulimit -v 3000000; exec "$quorla" --record="out/$name" "$sample") </dev/null >stdout 2>err || status=$?
		expect_status "$status" 1
		grep -q "^quorla: cannot record to out/$name: " err || fail "$name: message '$(cat err)'"
		expect_files
	done
	;;
*)
	fail "no case $case_name"
	;;
esac
echo "ok: $case_name"
