#!/usr/bin/env bash
# The command line of the real quorla: its options and their errors as one
# table, the document named in another directory or missing, --text on a
# UTF-8 file, and the document from a pipe with the keys from the terminal.
# Usage: options_test.sh QUORLA MANUAL-PAGE table|text|pipe_in_tmux
set -euo pipefail
quorla=$(realpath "$1")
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
unknown_long            | empty | 1      | ^$                                    | ^quorla: .*--bogus.*--help                                     | --bogus
unknown_short           | empty | 1      | ^$                                    | ^quorla: .*-x.*--help                                          | -x
display_without_value   | empty | 1      | ^$                                    | ^quorla: .*--display.*--help                                   | --display
trace_without_value     | empty | 1      | ^$                                    | ^quorla: .*--trace.*--help                                     | --trace
font_without_value      | empty | 1      | ^$                                    | ^quorla: .*--font.*--help                                      | --font
display_unknown         | empty | 1      | ^$                                    | ^quorla: .*sideways                                            | --display=sideways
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

	# An option wins over its variable; the variable still counts alone.
	local got=0
	(cd empty && PC_DISPLAY=sideways "$quorla" --display=none --trace=t2 ../other/notes.doc </dev/null 2>"$work/err") || got=$?
	[ "$got" = 0 ] || fail "--display did not win over PC_DISPLAY: $got $(cat "$work/err")"
	got=0
	(cd empty && PC_DISPLAY=none PC_TRACE=t3 "$quorla" ../other/notes.doc </dev/null) || got=$?
	[ "$got" = 0 ] && [ "$(tail -1 empty/t3)" = "448 exit 0" ] || fail "PC_DISPLAY and PC_TRACE alone: $got"

	# Every long option of --help has its place in the manual page.
	"$quorla" --help >"$work/help"
	for option in $(grep -Eo -- '--[a-z]+' "$work/help" | sort -u); do
		grep -qF -- "${option//-/\\-}" "$manual" || fail "the manual page lacks $option"
	done
}

# A UTF-8 file with LF ends rolls as its code page 437 form with CR LF ends
# does: the same blocks read, the same frames, the same end.
run_text() {
	printf 'H\xc3\xa9llo w\xc3\xb6rld \xe2\x80\x94 \xe2\x96\x91\xe2\x95\x90\xcf\x80\nSecond line\r\nthird\rlone CR\n' > text.txt
	printf 'H\x82llo w\x94rld -- \xb0\xcd\xe3\r\nSecond line\r\nthird\rlone CR\r\n' > text.doc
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
	"$quorla" --display=none --trace=raw.trace text.txt </dev/null
	grep -qx "0 read 16384 $(stat -c %s text.txt)" raw.trace || fail "without --text: $(sed -n 2p raw.trace)"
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
pipe_in_tmux) run_pipe_in_tmux ;;
*) echo "no part $part" >&2; exit 2 ;;
esac
[ "$failures" = 0 ]
