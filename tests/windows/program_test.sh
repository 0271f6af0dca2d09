#!/usr/bin/env bash
# quorla.exe under wine beside the Linux build's quorla, each run for real:
# the same trace for the documents and keys QUORLA.COM's tests under DOS share
# (tests/dos/dos_cases.sh), keys and the document through a pipe, the same
# exit statuses and messages (of settings, and of files that cannot be
# written or are one), names typed in any script and with '\' between their
# parts, in a console too, the same GIFs recorded (with a font named too),
# and the same --help.
#
#   program_test.sh CASE WINE_RUN PREFIX QUORLA_EXE QUORLA_LINUX
#
# CASE is Trace.NAME for a row of dos_cases.sh's end_cases, or one of the
# cases below. QUORLA_LINUX is the default preset's quorla, built first.
set -euo pipefail
case_name=$1
wine_run=$2
prefix=$3
quorla_exe=$4
quorla_linux=$5

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail()
{
	echo "FAIL ($case_name): $*" >&2
	exit 1
}
[ -x "$quorla_linux" ] || fail "no Linux quorla at $quorla_linux to compare with: build the default preset first"
. "$(dirname "$0")/../dos/dos_cases.sh"

# run SIDE DIR STDIN [ARG...]: quorla (linux) or quorla.exe (windows) in DIR
# with standard input from STDIN; its status in DIR/status, its standard
# output and error in DIR/stdout and DIR/stderr.
run()
{
	local side=$1 dir=$2 input=$3 status=0
	shift 3
	mkdir -p "$dir"
	if [ "$side" = linux ]; then
		(cd "$dir" && "$quorla_linux" "$@" < "$input" > stdout 2> stderr) || status=$?
	else
		(cd "$dir" && "$wine_run" "$prefix" "$quorla_exe" "$@" < "$input" > stdout 2> stderr) || status=$?
	fi
	echo "$status" > "$dir/status"
}

# same_run DIR_A DIR_B FILE...: the two runs ended alike, and left these files the same.
same_run()
{
	local a=$1 b=$2 file
	shift 2
	[ "$(cat "$a/status")" = "$(cat "$b/status")" ] ||
		fail "exit status $(cat "$b/status") on Windows, $(cat "$a/status") on Linux"
	for file in "$@"; do
		[ -f "$b/$file" ] || fail "Windows wrote no $file"
		cmp -s "$a/$file" "$b/$file" || fail "$file differs: $(diff "$a/$file" "$b/$file" | head -5)"
	done
}

case $case_name in
Trace.*)
	found=false
	for row in "${end_cases[@]}"; do
		read -r name document keys memory status screen <<< "$row"
		[ "Trace.$name" = "$case_name" ] || continue
		# The cases of DOS memory have no counterpart on the emulated PC.
		[ "$memory" = all ] || fail "$name is a case of DOS memory"
		found=true
		input=/dev/null
		if [ "$keys" != - ]; then
			printf "$keys" > "$tmp/keys"
			input=$tmp/keys
		fi
		for side in linux windows; do
			mkdir -p "$tmp/$side"
			[ "$document" = - ] || "document_$document" > "$tmp/$side/quorla.doc"
			run "$side" "$tmp/$side" "$input" --display=none --trace=trace.txt
		done
		[ "$(cat "$tmp/windows/status")" = "$status" ] || fail "exit status $(cat "$tmp/windows/status"), expected $status"
		same_run "$tmp/linux" "$tmp/windows" trace.txt stderr
	done
	$found || fail "no such case"
	;;
KeysThroughAPipe)
	# Keys written into a pipe before they are asked for are taken as they
	# are from a file, one by one, in order.
	printf '+++++' > "$tmp/keys"
	for side in linux windows; do
		mkdir -p "$tmp/$side"
		document_short > "$tmp/$side/quorla.doc"
	done
	run linux "$tmp/linux" "$tmp/keys" --display=none --trace=trace.txt
	status=0
	(cd "$tmp/windows" && printf '+++++' | "$wine_run" "$prefix" "$quorla_exe" --display=none --trace=trace.txt \
		2> stderr) || status=$?
	echo "$status" > "$tmp/windows/status"
	same_run "$tmp/linux" "$tmp/windows" trace.txt stderr
	;;
DocumentFromAPipe)
	# FILE "-": the document is standard input, its bytes as they are (CR LF
	# kept), and text converted (letters of code page 437, box lines, marks
	# that both conversions know, long lines wrapped).
	document_text()
	{
		local n
		for ((n = 0; n < 30; n++)); do
			printf 'caf\xc3\xa9 \xe2\x80\x94 na\xc3\xafve \xc3\x9f \xcf\x80 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 %s\n' \
				"$(printf 'word %.0s' $(seq $((n * 2))))"
		done
	}
	for kind in glyphs text; do
		for side in linux windows; do
			mkdir -p "$tmp/$side"
			command=("$quorla_linux")
			[ $side = linux ] || command=("$wine_run" "$prefix" "$quorla_exe")
			status=0
			(cd "$tmp/$side" && "document_$kind" | "${command[@]}" --display=none --trace=trace.txt - 2> stderr) ||
				status=$?
			echo "$status" > "$tmp/$side/status"
		done
		same_run "$tmp/linux" "$tmp/windows" trace.txt stderr
	done
	;;
ExitStatuses)
	# Each run: its arguments, and what the document is (none: no quorla.doc).
	# Status and message are compared with Linux's.
	runs=(
		"none    --display=none"
		"short   --display=none"
		"none    --display=none no-such.doc"
		"short   --display=bogus"
		"short   --codepage=999"
		"short   --display=none one.doc two.doc"
		"short   --record-scale=2"
		"short   --display=none --trace=quorla.doc"
		"short   --display=none --trace=./quorla.doc"
		"short   --display=none --trace=new.txt --export=new.txt"
		"short   --export=no-such-folder/out.doc"
		"short   --export=."
		"short   --display=none --trace=no-such-folder/trace.txt"
	)
	for ((i = 0; i < ${#runs[@]}; i++)); do
		read -r document args <<< "${runs[$i]}"
		for side in linux windows; do
			mkdir -p "$tmp/$side$i"
			[ "$document" = none ] || "document_$document" > "$tmp/$side$i/quorla.doc"
			# shellcheck disable=SC2086
			run "$side" "$tmp/$side$i" /dev/null $args
		done
		same_run "$tmp/linux$i" "$tmp/windows$i" stdout stderr
	done
	# A document that cannot be opened ends with 255 and says nothing.
	[ "$(cat "$tmp/windows0/status")" = 255 ] && [ ! -s "$tmp/windows0/stderr" ] ||
		fail "no quorla.doc: status $(cat "$tmp/windows0/status"), said: $(cat "$tmp/windows0/stderr")"
	;;
NamesAsTyped)
	# A name in several scripts, given with '\' between its parts, is opened
	# as typed (wine hands it over in UTF-16) and said as typed; so is one
	# in a variable.
	name='sous-dossier\ünï€ 文書.doc'
	for side in linux windows; do
		mkdir -p "$tmp/$side/sous-dossier"
		document_several_blocks > "$tmp/$side/sous-dossier/ünï€ 文書.doc"
	done
	printf '++' > "$tmp/keys"
	trace='sous-dossier\tracé 文書.txt'
	run linux "$tmp/linux" "$tmp/keys" --display=none --trace="${trace//\\//}" "${name//\\//}"
	PC_TRACE=$trace run windows "$tmp/windows" "$tmp/keys" --display=none "$name"
	same_run "$tmp/linux" "$tmp/windows" "sous-dossier/tracé 文書.txt" stderr
	run windows "$tmp/missing" /dev/null --display=none "$name"
	said="quorla: cannot open '$name': No such file or directory"
	[ "$(cat "$tmp/missing/stderr")" = "$said" ] || fail "a missing name is said as: $(cat "$tmp/missing/stderr")"
	# And so in a console (wine makes one of a terminal, which script gives
	# it), whose own code page is not UTF-8.
	(cd "$tmp/missing" && script -qec "$(printf '%q ' "$wine_run" "$prefix" "$quorla_exe" --display=none "$name")" \
		/dev/null < /dev/null > console.txt) || true
	console=$(sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$tmp/missing/console.txt" | tr -d '\r')
	[ "$console" = "$said" ] || fail "a missing name is said in a console as: $console"
	;;
Recording)
	# A GIF, the same bytes as Linux records for the same run, with the glyphs
	# built in or a font named; a video is refused before anything runs, and
	# leaves no file.
	printf '+ +' > "$tmp/keys"
	for side in linux windows; do
		mkdir -p "$tmp/$side/out"
		document_glyphs > "$tmp/$side/quorla.doc"
	done
	run linux "$tmp/linux" "$tmp/keys" --record=out/roll.gif --record-aspect
	run windows "$tmp/windows" "$tmp/keys" --record='out\roll.gif' --record-aspect
	same_run "$tmp/linux" "$tmp/windows" out/roll.gif stderr
	# A console font named, gzip-compressed, in place of the glyphs built in:
	# Terminus, which draws otherwise than the VGA's.
	cp /usr/share/consolefonts/Lat15-Terminus16.psf.gz "$tmp/font.psf.gz"
	for side in linux windows; do
		run "$side" "$tmp/$side" "$tmp/keys" --record=font.gif --font="$tmp/font.psf.gz"
	done
	same_run "$tmp/linux" "$tmp/windows" font.gif stderr
	run windows "$tmp/windows" "$tmp/keys" --record=built-in.gif
	! cmp -s "$tmp/windows/built-in.gif" "$tmp/windows/font.gif" || fail "the font named made no difference"
	run windows "$tmp/video" /dev/null --record=roll.mp4
	[ "$(cat "$tmp/video/status")" = 1 ] || fail "a video ended with status $(cat "$tmp/video/status")"
	grep -q 'video needs the Linux build' "$tmp/video/stderr" || fail "a video was refused with: $(cat "$tmp/video/stderr")"
	[ -z "$(ls -A "$tmp/video" | grep -v '^std\|^status$')" ] || fail "a refused video left $(ls -A "$tmp/video")"
	;;
Help)
	for side in linux windows; do
		run "$side" "$tmp/$side" /dev/null --help
	done
	same_run "$tmp/linux" "$tmp/windows" stdout stderr
	;;
*)
	fail "no such case"
	;;
esac
