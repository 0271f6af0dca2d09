#!/usr/bin/env bash
# What the code page could not show is told once the screen is back: one line
# on standard error counting the characters of the whole text that became '?',
# in the singular for one, none for a text whose every character shows (a
# transliteration shows it), after a run, an export and a stream alike.
# Usage: missing_glyphs_test.sh QUORLA
set -euo pipefail
quorla=$(realpath "$1")
work=$(mktemp -d /tmp/quorla-missing-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset PC_DISPLAY PC_TRACE PC_FONT
export LC_ALL=C.UTF-8

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Past the first block too: the count is of the whole text, not of what the first screen shows.
{ printf '中文 and 字\n'; head -c 40000 /dev/zero | tr '\0' 'a'; printf '\n末\n'; } > zh.txt
printf 'one 中 here\n' > one.txt
printf 'caf\xc3\xa9 \xe2\x80\x94 \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac 5\n' > clean.txt

many='quorla: 4 characters of zh.txt have no glyph in code page 437; they show as ?'
# case | arguments | standard input | the line expected (none: nothing said)
table="
a run                | --display=none -t --codepage=437 zh.txt |        | $many
one character        | --display=none one.txt                  |        | quorla: 1 character of one.txt has no glyph in code page 437; it shows as ?
every character shown | --display=none -t --codepage=437 clean.txt |     |
an export            | -t --codepage=437 --export=out.doc zh.txt |      | $many
a stream             | --display=none -t --codepage=437 -      | zh.txt | quorla: 4 characters of standard input have no glyph in code page 437; they show as ?
"
while IFS='|' read -r name arguments input expected; do
	name=$(echo $name)
	[ -n "$name" ] || continue
	input=$(echo $input)
	expected=$(echo "$expected" | sed 's/^ *//; s/ *$//')
	read -r -a args <<<"$arguments"
	status=0
	"$quorla" "${args[@]}" <"${input:-/dev/null}" >/dev/null 2>err || status=$?
	# An export's own word, the code page it wrote, comes first.
	grep -v '^quorla: wrote ' err >said || true
	[ "$status" = 0 ] || fail "$name: status $status"
	if [ -n "$expected" ]; then
		[ "$(cat said)" = "$expected" ] || fail "$name: said '$(cat said)', not '$expected'"
	else
		[ ! -s said ] || fail "$name: said '$(cat said)'"
	fi
done <<<"$table"

[ "$failures" = 0 ] && echo "every case passed"
exit "$((failures > 0))"
