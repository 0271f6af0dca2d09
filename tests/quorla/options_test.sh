#!/usr/bin/env bash
# The command line of the real quorla: its options and their errors as one
# table, the document named in another directory or missing, --text on a
# UTF-8 file, text told from bytes, streams as FILE, --export, outputs that
# would overwrite the document, the exit statuses as the manual gives them,
# the word to a first try with no document, and the document from a pipe with
# the keys from the terminal.
# Usage: options_test.sh QUORLA MANUAL-PAGE table|text|sniff|streams|export|edges|same_file|statuses|first_try|pipe_in_tmux
set -euo pipefail
quorla=$(realpath "$1")
sources=$(realpath "$(dirname "$0")/../..")
manual=$(realpath "$2")
part=$3
work=$(mktemp -d /tmp/quorla-options-XXXXXX)
socket="quorla-options-$$"
cleanup() {
	tmux -L "$socket" kill-server 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir empty other
printf 'abc\r\ndef\r\n' > other/notes.doc

# Each case: its name, the exit status, patterns (grep -E) that the whole of
# standard output and of standard error must match, and the arguments, run in
# the directory named first with no keys.
#   name                | dir   | status | stdout                                | stderr                                                         | arguments
table='
help                    | empty | 0      | ^Usage: quorla \[OPTION\]\.\.\. \[FILE\]  | ^$                                                             | --help
help_short              | empty | 0      | ^Usage: quorla                        | ^$                                                             | -h
version                 | empty | 0      | ^quorla [0-9]+\.[0-9]+                | ^$                                                             | --version
version_short           | empty | 0      | ^quorla [0-9]+\.[0-9]+                | ^$                                                             | -V
unknown_long            | empty | 1      | ^$                                    | ^quorla: unknown option --bogus; .*--help                      | --bogus
unknown_with_value      | empty | 1      | ^$                                    | ^quorla: unknown option --bogus=1; .*--help                    | --bogus=1
ambiguous               | empty | 1      | ^$                                    | ^quorla: option --rec=x\.gif is ambiguous: it could be --record, --record-scale or --record-aspect; | --rec=x.gif
abbreviated             | empty | 0      | ^$                                    | ^$                                                             | --disp=none --trace=t4 ../other/notes.doc
codepage_unknown        | empty | 1      | ^$                                    | ^quorla: --codepage must be auto or one of 437, 737, .*, not 999; | --codepage=999
text_and_raw            | empty | 1      | ^$                                    | ^quorla: --text and --raw cannot go together                   | -t -r ../other/notes.doc
export_and_record       | empty | 1      | ^$                                    | ^quorla: --export .*--record                                   | --export=x --record=y.gif ../other/notes.doc
unknown_short           | empty | 1      | ^$                                    | ^quorla: unknown option -x; .*--help                           | -x
unknown_in_a_cluster    | empty | 1      | ^$                                    | ^quorla: unknown option -x; .*--help                           | --display=none -tx
display_without_value   | empty | 1      | ^$                                    | ^quorla: .*--display.*--help                                   | --display
trace_without_value     | empty | 1      | ^$                                    | ^quorla: .*--trace.*--help                                     | --trace
font_without_value      | empty | 1      | ^$                                    | ^quorla: .*--font.*--help                                      | --font
display_unknown         | empty | 1      | ^$                                    | ^quorla: --display must be window, terminal or none, not sideways; see .quorla --help.$ | --display=sideways
graphics_unknown        | empty | 1      | ^$                                    | ^quorla: --terminal-graphics must be auto, kitty, sixel or text, not pixels; see .quorla --help.$ | --display=none --terminal-graphics=pixels ../other/notes.doc
record_scale_largest    | empty | 0      | ^$                                    | ^$                                                             | --record=r.gif --record-scale=4 ../other/notes.doc
record_scale_too_large  | empty | 1      | ^$                                    | ^quorla: --record-scale must be 1, 2, 3 or 4, not 5;           | --record=r.gif --record-scale=5 ../other/notes.doc
trace_unwritable        | empty | 1      | ^$                                    | ^quorla: .*no/such/t                                           | --display=none --trace=no/such/t ../other/notes.doc
text_needs_no_value     | empty | 1      | ^$                                    | ^quorla: .*--text                                              | --text=utf-8
two_files               | empty | 1      | ^$                                    | ^quorla: .*--help                                              | other/notes.doc other/notes.doc
file_elsewhere          | empty | 0      | ^$                                    | ^$                                                             | --display=none --trace=t ../other/notes.doc
file_missing            | empty | 255    | ^$                                    | ^quorla: cannot open nothing.txt: No such file or directory$   | --display=none nothing.txt
file_a_directory        | empty | 255    | ^$                                    | ^quorla: cannot open ../other: .+$                              | --display=none ../other
no_file_no_document     | empty | 255    | ^$                                    | ^$                                                             | --display=none
'

run_table() {
	local name dir status out err args
	while IFS='|' read -r name dir status out err args; do
		name=$(echo $name)
		[ -n "$name" ] || continue
		dir=$(echo $dir); status=$(echo $status)
		out=$(echo "$out" | sed 's/^ *//; s/ *$//'); err=$(echo "$err" | sed 's/^ *//; s/ *$//')
		local got=0
		(cd "$dir" && exec "$quorla" $args </dev/null >"$work/out" 2>"$work/err") || got=$?
		[ "$got" = "$status" ] || fail "$name: status $got, expected $status ($(head -c 300 "$work/err"))"
		# Messages are one line each.
		[ "$(wc -l <"$work/err")" -le 1 ] || [ "$status" = 0 ] || fail "$name: more than one line on standard error"
		grep -Eq -- "$out" "$work/out" || { [ "$out" = '^$' ] && [ ! -s "$work/out" ]; } ||
			fail "$name: standard output: $(head -c 300 "$work/out")"
		grep -Eq -- "$err" "$work/err" || { [ "$err" = '^$' ] && [ ! -s "$work/err" ]; } ||
			fail "$name: standard error: $(head -c 300 "$work/err")"
	done <<<"$table"

	# The file named elsewhere is served as quorla.doc, and rolls to its end.
	[ "$(head -2 empty/t)" = "$(printf '0 open quorla.doc ok\n0 read 16384 10')" ] || fail "file_elsewhere: trace starts $(head -2 empty/t)"
	[ "$(tail -1 empty/t)" = "448 exit 0" ] || fail "file_elsewhere: trace ends $(tail -1 empty/t)"
	local got

	# A recording at the largest scale is written, its frames four dots a dot.
	[ "$(head -c 10 empty/r.gif | tail -c 4 | od -An -tu2 | tr -s ' ')" = " 2880 1600" ] || fail "--record-scale=4: $(head -c 10 empty/r.gif | od -An -tx1)"

	# --codepage takes a listed page's digits alone: no sign, space or number that wraps round to one.
	local value
	for value in 4294967733 -4294966859 ' 437' +437 0437; do
		got=0
		"$quorla" --codepage="$value" --export=cp.doc other/notes.doc 2>"$work/err" || got=$?
		[ "$got" = 1 ] && [ ! -e cp.doc ] && grep -q "^quorla: --codepage must be auto or one of 437, .*; see 'quorla --help'$" "$work/err" ||
			fail "--codepage='$value': status $got, $(cat "$work/err")"
	done

	# An option wins over its variable; the variable still counts alone.
	got=0
	(cd empty && PC_DISPLAY=sideways "$quorla" --display=none --trace=t2 ../other/notes.doc </dev/null 2>"$work/err") || got=$?
	[ "$got" = 0 ] || fail "--display did not win over PC_DISPLAY: $got $(cat "$work/err")"
	got=0
	(cd empty && PC_DISPLAY=none PC_TRACE=t3 "$quorla" ../other/notes.doc </dev/null) || got=$?
	[ "$got" = 0 ] && [ "$(tail -1 empty/t3)" = "448 exit 0" ] || fail "PC_DISPLAY and PC_TRACE alone: $got"

	# Every long option of --help has its place in the manual page, and every option the manual lists is in --help.
	"$quorla" --help >"$work/help"
	for option in $(grep -Eo -- '--[a-z][a-z-]*' "$work/help" | sort -u); do
		grep -qF -- "${option//-/\\-}" "$manual" || fail "the manual page lacks $option"
	done
	for option in $(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual" | grep -A1 '^\.TP' | grep -Eo '\\-\\-[a-z\\-]+[a-z]' | sed 's/\\//g' | sort -u); do
		grep -qF -- "$option" "$work/help" || fail "--help lacks $option, which the manual lists"
	done
	# --help names the window's keys and the code pages.
	grep -q 'Alt+Enter' "$work/help" || fail "--help does not name Alt+Enter"
	grep -q '866 (Russian)' "$work/help" || fail "--help does not list the code pages"
}

# A UTF-8 file with LF ends rolls as its code page 437 form with CR LF ends
# does: the same blocks read, the same frames, the same end.
run_text() {
	printf 'H\xc3\xa9llo w\xc3\xb6rld \xe2\x80\x94 \xe2\x96\x91\xe2\x95\x90\xcf\x80\nSecond line\r\nthird\rlone CR\n' > text.txt
	printf 'H\x82llo w\x94rld - \xb0\xcd\xe3\r\nSecond line\r\nthird\rlone CR\r\n' > text.doc
	printf '\xef\xbb\xbf%s\n' 'BOM first' > bom.txt
	printf 'BOM first\r\n' > bom.doc
	local name status
	for name in text bom; do
		status=0
		"$quorla" --display=none --trace=$name.text.trace --text $name.txt </dev/null || status=$?
		[ "$status" = 0 ] || fail "--text $name.txt: status $status"
		"$quorla" --display=none --trace=$name.doc.trace $name.doc </dev/null
		diff $name.doc.trace $name.text.trace >"$work/diff" || fail "--text $name.txt differs from $name.doc: $(head -5 "$work/diff")"
	done
	# -t is --text; without it the bytes go as stored.
	"$quorla" --display=none --trace=short.trace -t text.txt </dev/null
	cmp -s short.trace text.doc.trace || fail "-t is not --text"
	"$quorla" --display=none --trace=raw.trace -r text.txt </dev/null
	grep -qx "0 read 16384 $(stat -c %s text.txt)" raw.trace || fail "--raw: $(sed -n 2p raw.trace)"
	"$quorla" --display=none --trace=raw_long.trace --raw text.txt </dev/null
	cmp -s raw.trace raw_long.trace || fail "-r is not --raw"
}

# Which first blocks are read as text and which as bytes: a line longer than
# the row tells them apart, since only text wraps.
run_sniff() {
	local long
	long=$(printf '%090d' 0)
	#  name              | bytes (printf)                    | read as
	local table="
utf8_lf             | ${long}\\n                        | text
utf8_accents_crlf   | caf\\xc3\\xa9 ${long}\\r\\n     | text
ascii_crlf          | ${long}\\r\\nsecond\\r\\n       | bytes
box_lines_crlf      | \\xc9\\xcd\\xbb ${long}\\r\\n  | bytes
binary              | \\x00\\x01\\x02 ${long}\\n     | bytes
invalid_utf8_lf     | \\xff ${long}\\n                 | bytes
empty               |                                      | bytes
"
	local name bytes expected
	while IFS='|' read -r name bytes expected; do
		name=$(echo $name)
		[ -n "$name" ] || continue
		bytes=$(echo $bytes); expected=$(echo $expected)
		printf "$bytes" > "$name.in"
		"$quorla" --export="$name.found" "$name.in" || fail "$name: --export failed"
		"$quorla" --export="$name.text" -t "$name.in"
		"$quorla" --export="$name.bytes" -r "$name.in"
		cmp -s "$name.found" "$name.$expected" || fail "$name: not read as $expected"
		# Standard input is told the same way.
		"$quorla" --export="$name.stdin" - < "$name.in"
		cmp -s "$name.stdin" "$name.$expected" || fail "$name from standard input: not read as $expected"
	done <<<"$table"
	# quorla.doc found here is its bytes, and its trace is that of the file named with --raw.
	mkdir here && cp utf8_lf.in here/quorla.doc
	(cd here && "$quorla" --display=none --trace=found.trace </dev/null && "$quorla" --display=none --trace=raw.trace -r quorla.doc </dev/null)
	cmp -s here/found.trace here/raw.trace || fail "quorla.doc found here is not taken as its bytes"
	grep -qx "0 read 16384 $(stat -c %s here/quorla.doc)" here/found.trace || fail "quorla.doc found: $(sed -n 2p here/found.trace)"
}

# A named pipe and a process substitution stream as standard input does; a FIFO
# that is quorla.doc here, with no FILE, is still no document.
run_streams() {
	printf 'one\ntwo\n' > lines.txt
	"$quorla" --display=none --trace=file.trace lines.txt </dev/null
	local status=0
	timeout 20 "$quorla" --display=none --trace=substituted.trace <(printf 'one\ntwo\n') </dev/null || status=$?
	[ "$status" = 0 ] || fail "<(printf ...): status $status"
	mkfifo fifo
	(printf 'one\ntwo\n' > fifo &)
	status=0
	timeout 20 "$quorla" --display=none --trace=fifo.trace fifo </dev/null || status=$?
	[ "$status" = 0 ] || fail "a FIFO: status $status"
	# The same reads and frames as the file itself (a stream has no size, which the trace does not show).
	cmp -s file.trace substituted.trace || fail "<(printf ...) rolls otherwise than the file: $(diff file.trace substituted.trace | head -3)"
	cmp -s file.trace fifo.trace || fail "a FIFO rolls otherwise than the file: $(diff file.trace fifo.trace | head -3)"
	# --export from a substitution, as the reader gets it.
	timeout 20 "$quorla" --export=out.doc <(printf 'one\ntwo\n') || fail "--export from <(printf ...) failed"
	[ "$(od -An -c out.doc | tr -d ' \n')" = 'one\r\ntwo\r\n' ] || fail "--export from <(printf ...): $(od -c out.doc)"
	# A FIFO no one writes to waits for its writer, as any reader of one does; Ctrl-C ends the wait with 130.
	mkfifo silent
	"$quorla" --display=none silent </dev/null 2>"$work/err" &
	local waiting=$! deadline=$((SECONDS + 20))
	# A background job starts with SIGINT ignored: the break comes once quorla catches it, then waits.
	until (( 0x$(sed -n 's/^SigCgt:\t*//p' /proc/"$waiting"/status 2>/dev/null || echo 0) & 2 )) ||
		[ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
	sleep 0.2
	kill -INT "$waiting"
	status=0
	wait "$waiting" || status=$?
	[ "$status" = 130 ] || fail "Ctrl-C while a FIFO waits for its writer: status $status, $(cat "$work/err")"
	mkdir fifo_here && mkfifo fifo_here/quorla.doc
	status=0
	(cd fifo_here && timeout 20 "$quorla" --display=none </dev/null 2>"$work/err") || status=$?
	[ "$status" = 255 ] && [ ! -s "$work/err" ] || fail "a FIFO as quorla.doc here: status $status, $(cat "$work/err")"
}

# --export writes what the reader reads: rolling the export as bytes gives the trace of rolling the text.
run_export() {
	{
		printf '\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80!\n'
		for i in $(seq 1 30); do printf '\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xbe%d ' "$i"; done
		printf '\n\ttab\r\nend'
	} > ru.txt
	"$quorla" --export=ru.doc ru.txt 2>err || fail "--export: status $?"
	# Done, it names the code page, and for any but 437 how DOS is to hold it; nothing where the
	# document itself goes to standard error.
	[ "$(cat err)" = "quorla: wrote ru.doc in code page 866; on DOS select it before running QUORLA (for example MODE CON CP SELECT=866)" ] ||
		fail "--export into 866 says: $(cat err)"
	printf 'plain\n' > en.txt
	"$quorla" --export=en.doc en.txt 2>err
	[ "$(cat err)" = "quorla: wrote en.doc in code page 437" ] || fail "--export into 437 says: $(cat err)"
	"$quorla" --export=/dev/stderr ru.txt 2>err
	cmp -s err ru.doc || fail "--export=/dev/stderr: $(od -c err | head -3)"
	[ "$(head -c 14 ru.doc | od -An -tx1 | tr -d ' \n')" = '8fe0a8a2a5e22c20aca8e0210d0a' ] || fail "--export: $(head -c 14 ru.doc | od -An -tx1)"
	"$quorla" --display=none --trace=text.trace ru.txt </dev/null
	"$quorla" --display=none --trace=doc.trace --codepage=866 -r ru.doc </dev/null
	cmp -s text.trace doc.trace || fail "the export rolls otherwise than the text: $(diff text.trace doc.trace | head -3)"
	# Wrapped unless --no-wrap: a line of 90 columns is two rows, or one cut by the reader.
	printf '%090d\n' 0 > wide.txt
	"$quorla" --export=wrapped.doc wide.txt
	"$quorla" --export=whole.doc --no-wrap wide.txt
	cmp -s wrapped.doc <(printf '%080d\r\n%010d\r\n' 0 0) || fail "a line of 90 columns is not wrapped at 80"
	cmp -s whole.doc <(printf '%090d\r\n' 0) || fail "--no-wrap: $(od -c whole.doc | head -2)"
	# Through a pipe it is written straight; through a symbolic link, into the file it names.
	"$quorla" --export=/dev/stdout ru.txt | cmp -s - ru.doc || fail "--export=/dev/stdout differs"
	: > linked.doc && ln -s linked.doc link.doc
	"$quorla" --export=link.doc ru.txt
	[ -L link.doc ] && cmp -s linked.doc ru.doc || fail "--export through a symbolic link"
	# Over an existing file, never half written; where it cannot be written, a message, status 1 and no file left.
	printf 'old\r\n' > kept.doc
	local status=0
	"$quorla" --export=kept.doc missing.txt 2>"$work/err" || status=$?
	[ "$status" = 255 ] && [ "$(cat kept.doc)" = "$(printf 'old\r')" ] || fail "--export of a missing file: $status, $(cat "$work/err")"
	status=0
	"$quorla" --export=no/such/dir/x.doc ru.txt 2>"$work/err" || status=$?
	[ "$status" = 1 ] && grep -q '^quorla: cannot write no/such/dir/x.doc: No such file or directory$' "$work/err" ||
		fail "--export to no such directory: $status, $(cat "$work/err")"
	mkdir locked && chmod 555 locked
	status=0
	"$quorla" --export=locked/x.doc ru.txt 2>"$work/err" || status=$?
	if [ "$(id -u)" != 0 ]; then
		[ "$status" = 1 ] && [ -z "$(ls -A locked)" ] || fail "--export into a locked directory: $status, $(ls -A locked)"
	fi
	status=0
	"$quorla" --export=/dev/full ru.txt 2>"$work/err" || status=$?
	[ "$status" = 1 ] && grep -q "^quorla: cannot write /dev/full: " "$work/err" || fail "--export=/dev/full: $status, $(cat "$work/err")"
	[ -z "$(ls -A . | grep '^\.')" ] || fail "--export left $(ls -A . | grep '^\.')"
}

# Edges of the command line: output that cannot be written, a FIFO as the
# font, too few descriptors, and names shown quoted.
run_edges() {
	local status=0
	"$quorla" --help >/dev/full 2>"$work/err" || status=$?
	[ "$status" = 1 ] && grep -qx 'quorla: write error: No space left on device' "$work/err" || fail "--help >/dev/full: $status, $(cat "$work/err")"
	printf 'a\r\n' > doc
	mkfifo font.fifo
	status=0
	timeout 20 "$quorla" --record=r.gif --font=font.fifo doc </dev/null 2>"$work/err" || status=$?
	[ "$status" = 1 ] && grep -q 'font.fifo: not a regular file' "$work/err" || fail "a FIFO as --font: $status, $(cat "$work/err")"
	status=0
	# Only 0 to 2 are open when it starts: 4 descriptors leave it one. (A sanitizer's own checks of
	# memory take descriptors too, and fail without them: a sanitized build is not run so short.)
	# ldd's list is read whole before it is looked at: grep -q leaving at the first match
	# would let ldd's next write fail with SIGPIPE, which pipefail takes for no match.
	local libraries
	libraries=$(ldd "$quorla")
	if ! grep -qE 'lib(a|ub)san' <<<"$libraries"; then
		(for fd in $(ls /proc/$BASHPID/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-"; done
		 exec prlimit --nofile=4 "$quorla" --display=none -t doc) </dev/null 2>"$work/err" || status=$?
		[ "$status" = 0 ] || grep -q 'Too many open files' "$work/err" || fail "too few descriptors: $status, $(cat "$work/err")"
	fi
	status=0
	"$quorla" --display=none $'bad\e]0;name' </dev/null 2>"$work/err" || status=$?
	[ "$status" = 255 ] && ! grep -q $'\e' "$work/err" && grep -qF "'bad'\$'\\033'']0;name'" "$work/err" ||
		fail "a name with an escape: $status, $(od -c "$work/err" | head -3)"
	status=0
	"$quorla" $'--bogus\e]0;x' </dev/null 2>"$work/err" || status=$?
	[ "$status" = 1 ] && ! grep -q $'\e' "$work/err" || fail "an option with an escape: $(od -c "$work/err" | head -3)"

	# Output meant for a standard descriptor that was closed at start is a write
	# error, never lost in the /dev/null that holds the descriptor's place.
	ln -s /dev/stdout to_stdout
	#  name                | closed | status | arguments
	local table='
help                   | 1      | 1      | --help
version                | 1      | 1      | --version
trace_to_stdout        | 1      | 1      | --display=none --trace=/dev/stdout doc
trace_to_its_fd        | 1      | 1      | --display=none --trace=/dev/fd/1 doc
trace_through_a_link   | 1      | 1      | --display=none --trace=to_stdout doc
export_to_stdout       | 1      | 1      | --export=/dev/stdout doc
trace_to_stderr        | 2      | 1      | --display=none --trace=/dev/stderr doc
help_with_stderr_closed | 2     | 0      | --help
trace_to_open_stderr   | 1      | 0      | --display=none --trace=/dev/stderr doc
'
	local name closed expected args
	while IFS='|' read -r name closed expected args; do
		name=$(echo $name)
		[ -n "$name" ] || continue
		closed=$(echo $closed); expected=$(echo $expected)
		status=0
		if [ "$closed" = 1 ]; then
			"$quorla" $args </dev/null >&- 2>"$work/err" || status=$?
		else
			"$quorla" $args </dev/null >/dev/null 2>&- || status=$?
			: >"$work/err"
		fi
		[ "$status" = "$expected" ] || fail "$name: status $status, expected $expected ($(cat "$work/err"))"
		# Where standard error is open, the error is said as coreutils says it.
		[ "$expected" = 0 ] || [ "$closed" = 2 ] || grep -qx 'quorla: write error: Bad file descriptor' "$work/err" ||
			fail "$name: $(cat "$work/err")"
	done <<<"$table"
}

# The exit statuses of the one enum are those of the manual's EXIT STATUS and of --help.
run_statuses() {
	local header enum manual_statuses help_statuses
	header=$sources/platform/host/machine/exit_status.h
	enum=$(sed -n 's/^[[:space:]]*EXIT_[A-Z_]* = \([0-9]*\),.*/\1/p' "$header" | sort -n | xargs)
	manual_statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH [^E]/p' "$manual" | grep -A1 '^\.TP' |
		sed -n 's/^\.B \([0-9]*\).*/\1/p' | sort -n | xargs)
	[ -n "$enum" ] && [ "$enum" = "$manual_statuses" ] ||
		fail "exit_status.h has statuses $enum, the manual's EXIT STATUS $manual_statuses"
	help_statuses=$("$quorla" --help | sed -n '/^Exit status:/,$p' | grep -Eo '\<[0-9]+\>' | sort -nu | xargs)
	[ "$enum" = "$help_statuses" ] || fail "exit_status.h has statuses $enum, --help $help_statuses"
}

# quorla alone, where there is no quorla.doc: a person at a terminal is told what
# to type; a script (standard error not a terminal) is told nothing. Standard
# error is a terminal here by script(1), a pseudo-terminal of its own.
run_first_try() {
	mkdir -p empty with_folder/quorla.doc
	#  folder      | standard error | what it says
	local table='
empty          | terminal       | quorla: no quorla.doc here; name a file: quorla FILE (see quorla --help)
empty          | pipe           |
with_folder    | terminal       | quorla: cannot open quorla.doc: Is a directory
with_folder    | pipe           |
'
	local folder err said status
	while IFS='|' read -r folder err said; do
		folder=$(echo $folder); err=$(echo $err); said=$(echo $said)
		[ -n "$folder" ] || continue
		status=0
		if [ "$err" = terminal ]; then
			(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u PC_DISPLAY TERM=xterm \
				script -qec "$(printf '%q' "$quorla")" /dev/null </dev/null >"$work/err") || status=$?
		else
			# pipefail gives quorla's status.
			(cd "$folder" && "$quorla" </dev/null 2>&1 >/dev/null | cat >"$work/err") || status=$?
		fi
		[ "$status" = 255 ] && [ "$(tr -d '\r' <"$work/err")" = "$said" ] ||
			fail "$folder, standard error a $err: status $status, said $(cat -v "$work/err")"
	done <<<"$table"
}

# A file quorla writes that is the document, or another file it writes, is
# refused before anything is opened: the document is never cut short.
run_same_file() {
	printf 'abc\r\ndef\r\n' > doc
	cp doc kept && cp doc quorla.doc && ln -s doc link && ln doc hard
	#  name                    | variables    | arguments, with the document on standard input
	local table='
trace_is_document          |              | --display=none --trace=doc doc
trace_by_its_variable      | PC_TRACE=doc | --display=none doc
trace_through_a_link       |              | --display=none --trace=link doc
trace_a_hard_link          |              | --display=none --trace=hard doc
trace_is_standard_input    |              | --display=none --trace=doc -
trace_is_quorla_doc_here   |              | --display=none --trace=quorla.doc
export_is_document         |              | --export=link doc
record_is_document         |              | --record=doc.gif doc
export_is_trace            |              | --display=none --export=out --trace=./out doc
record_is_trace            | PC_TRACE=out.gif | --record=out.gif doc
'
	local name variables args status
	while IFS='|' read -r name variables args; do
		name=$(echo $name)
		[ -n "$name" ] || continue
		cp kept doc && cp kept quorla.doc && ln -f doc doc.gif && rm -f out out.gif
		status=0
		# Where the document is overwritten after all, it may feed on its own trace: a bound on both.
		(ulimit -f 1024 && exec timeout 20 env $variables "$quorla" $args) <doc >/dev/null 2>"$work/err" || status=$?
		[ "$status" = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q '^quorla: .* and .* are the same file$' "$work/err" ||
			fail "$name: status $status, $(cat "$work/err")"
		cmp -s doc kept && cmp -s quorla.doc kept && [ ! -e out ] && [ ! -e out.gif ] ||
			fail "$name: a file was written: $(ls | xargs)"
	done <<<"$table"
	# The message names both, each as it was given.
	"$quorla" --display=none --trace=link doc 2>"$work/err" || true
	grep -qx 'quorla: the document doc and --trace=link are the same file' "$work/err" || fail "the message: $(cat "$work/err")"
}

# The document from a pipe, its keys typed into the terminal quorla runs in.
run_pipe_in_tmux() {
	for i in $(seq 1 200); do printf 'line %03d from a pipe\n' "$i"; done > lines.txt
	cat > run.sh <<SCRIPT
cat "$work/lines.txt" | "$quorla" --display=terminal --trace="$work/pipe.trace" --text - 2>"$work/pipe.err"
echo \$? > "$work/status.tmp" && mv "$work/status.tmp" "$work/status"
exec sleep 3600
SCRIPT
	tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s t "env TERM=tmux-256color bash --norc --noprofile $work/run.sh"
	local deadline=$((SECONDS + 60))
	until tmux -L "$socket" capture-pane -p -t t | grep -q 'line 001 from a pipe'; do
		[ "$SECONDS" -lt "$deadline" ] || { fail "the pipe never rolled in: $(cat pipe.err 2>/dev/null)"; return; }
		sleep 0.05
	done
	tmux -L "$socket" send-keys -t t + Escape
	until [ -f status ]; do
		[ "$SECONDS" -lt "$deadline" ] || { fail "quorla did not end on Esc"; return; }
		sleep 0.05
	done
	[ "$(cat status)" = 0 ] || fail "status $(cat status): $(cat pipe.err)"
	grep -q ' key 2b$' pipe.trace && grep -q ' key 1b$' pipe.trace || fail "the keys typed never came: $(grep key pipe.trace)"
	[ "$(sed -n 1p pipe.trace)" = "0 open quorla.doc ok" ] || fail "trace starts $(head -1 pipe.trace)"
	# Without a terminal to type on, the pipe still rolls, with no keys at all.
	local status=0
	cat lines.txt | setsid -w "$quorla" --display=none --trace=nokeys.trace --text - >/dev/null 2>&1 || status=$?
	[ "$status" = 0 ] && ! grep -q ' key ' nokeys.trace || fail "a pipe with no terminal: status $status"
}

case $part in
table) run_table ;;
text) run_text ;;
sniff) run_sniff ;;
streams) run_streams ;;
export) run_export ;;
edges) run_edges ;;
same_file) run_same_file ;;
statuses) run_statuses ;;
first_try) run_first_try ;;
pipe_in_tmux) run_pipe_in_tmux ;;
*) echo "no part $part" >&2; exit 2 ;;
esac
[ "$failures" = 0 ]
