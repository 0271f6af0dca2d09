#!/usr/bin/env bash
# The real quorla binary recording a run: one case a call, named as $1.
# Usage: record_e2e.sh CASE PATH-TO-QUORLA SAMPLE-DOCUMENT PLANTED-MODULE
set -euo pipefail
case_name=$1
quorla=$(realpath "$2")
sample=$(realpath "$3")
planted=$(realpath "$4")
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
url_like_names)
	# A directory part that reads as a protocol is a directory like any other: the
	# file lands there, nothing goes to standard output, nothing to the listener
	# on 127.0.0.1 that a tcp: name points at, nothing to the root that file: names.
	mkfifo listener
	python3 -c '
import select, socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
taken = 0
while True:
	ready, _, _ = select.select([server, sys.stdin], [], [], 60)
	if server in ready:
		taken += 1
		server.accept()[0].close()
	if sys.stdin in ready or not ready:
		break
# A connection still waiting to be taken counts too.
while select.select([server], [], [], 0)[0]:
	taken += 1
	server.accept()[0].close()
print(taken, flush=True)
' <listener >port & listening=$!
	exec 4>listener
	for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
	port=$(head -1 port)
	[ -n "$port" ] || fail "the listener did not start"
	printf '\033' >keys
	for name in 'weird:dir/roll.webm' 'pipe:/roll.webm' 'pipe:/roll.mp4' "tcp:/127.0.0.1:$port/roll.webm" \
		"tcp:/127.0.0.1:$port/roll.mp4" 'file:/roll.mp4' 'weird:dir/roll.gif'; do
		mkdir -p "$(dirname "$name")"
		expect_status "$(run keys --record="$name" "$sample")" 0
		[ ! -s stdout ] || fail "$name: $(wc -c <stdout) bytes went to standard output"
		[ "$(ls -A "$(dirname "$name")")" = "$(basename "$name")" ] || fail "$name: $(ls -A "$(dirname "$name")")"
		case $name in
		*.gif) [ "$(head -c 6 "$name")" = GIF89a ] || fail "$name is no GIF" ;;
		*)
			frames=$(ffprobe -v error -count_frames -select_streams v:0 \
				-show_entries stream=nb_read_frames -of csv=p=0 "file:$work/$name")
			[ "$frames" -gt 0 ] || fail "$name holds no frame"
			;;
		esac
		rm "$name"
	done
	exec 4>&-
	wait "$listening"
	[ "$(sed -n 2p port)" = 0 ] || fail "the listener on port $port was connected to $(sed -n 2p port) times"
	[ -z "$(ls -A /.roll.mp4.* 2>/dev/null)" ] || fail "file: wrote at the root"
	;;
module_not_ours)
	# A file where the video writer should be that is not one is named as such,
	# never taken for FFmpeg's libraries missing.
	zlib=$(ldd "$quorla" | awk '$1 ~ /^libz\.so/ { print $3 }')
	[ -n "$zlib" ] || fail "quorla links no zlib to stand for a library not ours"
	for kind in empty directory text cut foreign; do
		mkdir "$kind"
		cp "$quorla" "$kind/quorla"
		case $kind in
		empty) : >"$kind/quorla_video.so" ;;
		directory) mkdir "$kind/quorla_video.so" ;;
		text) echo 'not a module' >"$kind/quorla_video.so" ;;
		cut) head -c 4096 "$(dirname "$quorla")/quorla_video.so" >"$kind/quorla_video.so" ;;
		foreign) cp "$zlib" "$kind/quorla_video.so" ;;
		esac
	done
	printf '\033' >keys
	# kind | the message after "cannot record to out/roll.mp4: "
	while IFS='|' read -r kind message; do
		quorla=$work/$kind/quorla
		expect_status "$(run keys --record=out/roll.mp4 "$sample")" 1
		grep -q "^quorla: cannot record to out/roll.mp4: $message" err || fail "$kind: message '$(cat err)'"
		! grep -q FFmpeg err || fail "$kind: blamed on FFmpeg: '$(cat err)'"
		expect_files
	done <<-EOF
	empty|'\?$work/empty/quorla_video.so'\? is not quorla's video writer: it is empty\$
	directory|'\?$work/directory/quorla_video.so'\? is not quorla's video writer: it is a directory\$
	text|'\?$work/text/quorla_video.so'\? is not quorla's video writer: it is not a shared object\$
	cut|'\?$work/cut/quorla_video.so'\? is not quorla's video writer: it is cut short\$
	foreign|the video writer loaded is not this quorla's: 
	EOF
	;;
module_out_of_memory)
	# Too little address space for FFmpeg's libraries: said as such, and nothing written.
	printf '\033' >keys
	for name in roll.mp4 roll.webm; do
		status=0
		(ulimit -v 100000; exec "$quorla" --record="out/$name" "$sample") <keys >stdout 2>err || status=$?
		expect_status "$status" 1
		grep -q "^quorla: cannot record to out/$name: quorla's video writer cannot be loaded: out of memory" err ||
			fail "$name: message '$(cat err)'"
		expect_files
	done
	;;
module_without_proc)
	# Without /proc quorla cannot learn where it runs from: the video writer is looked
	# for only where the install puts it, never in the current directory, where a
	# planted module would run its constructor. GIF needs no module and works as ever.
	unshare -m --propagation private true 2>/dev/null ||
		{ echo "skipped: no mount namespace can be made here"; exit 77; }
	cp "$planted" quorla_video.so
	printf '\033' >keys
	for name in roll.mp4 roll.webm roll.gif; do
		status=0
		unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && exec "$@"' sh \
			"$quorla" --record="out/$name" "$sample" <keys >stdout 2>err || status=$?
		[ ! -e planted-ran ] || fail "$name: the module in the current directory was loaded"
		case $name:$status in
		*.gif:0) expect_files "$name" ;;
		*:0) expect_files "$name" ;;   # installed here, and taken from where the install put it
		*.gif:*) fail "$name: status $status" ;;
		*)
			expect_status "$status" 1
			grep -q "^quorla: cannot record to out/$name: quorla's video writer is missing (where quorla runs from is not known (/proc/self/exe: .*); '\?/[^ ]*/quorla_video.so'\?: " err ||
				fail "$name: message '$(cat err)'"
			expect_files
			;;
		esac
		rm -f "out/$name"
	done
	;;
small_stack)
	# A stack of 64 KiB holds what a recording, an export and the help need: no
	# large buffer lives on it, and the encoders run on a thread with a stack of its own.
	printf '\033' >keys
	for run in --record=out/roll.gif --record=out/roll.mp4 --record=out/roll.webm --record-scale=4\ --record=out/roll.webm \
		--export=out/roll.doc -t\ --export=out/text.doc --help; do
		status=0
		# shellcheck disable=SC2086
		(ulimit -s 64; exec "$quorla" $run "$sample") <keys >stdout 2>err || status=$?
		expect_status "$status" 0
		# An export says which code page it wrote, and the sample read as text which of its
		# characters no code page draws; nothing else.
		[ -z "$(grep -v -e '^quorla: wrote out/[a-z]*\.doc in code page 437$' -e ' no glyph in code page 437; ' err)" ] ||
			fail "$run: $(cat err)"
	done
	expect_files roll.doc roll.gif roll.mp4 roll.webm text.doc
	grep -q '^Usage: quorla' stdout || fail "--help printed no help"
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
