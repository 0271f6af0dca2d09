#!/usr/bin/env bash
# Text is read in the character set that found it text: a file or stream that
# the look finds plainly UTF-8 is UTF-8 whatever the locale's character set,
# while --text alone reads the locale's. The locale is a KOI8-R one made here.
# Usage: sniffed_text_test.sh QUORLA
set -euo pipefail
quorla=$(realpath "$1")
work=$(mktemp -d /tmp/quorla-sniffed-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset PC_DISPLAY PC_TRACE PC_FONT LANGUAGE

mkdir locales
if ! localedef -i ru_RU -f KOI8-R locales/ru_RU.KOI8-R 2>/dev/null; then
	echo "SKIP: no KOI8-R locale can be made here (Debian's locales package has the sources)"
	exit 77
fi
# Only the programs run get the locale: this shell keeps its own.
koi8=(env LOCPATH="$work/locales" LC_ALL=ru_RU.KOI8-R)
[ "$("${koi8[@]}" locale charmap)" = KOI8-R ] || { echo "SKIP: the locale made is not KOI8-R"; exit 77; }
export LC_ALL=C.UTF-8

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

text='Привет, мир!'
printf '%s\n' "$text" > ru.txt
{ printf '%s' "$text" | iconv -f UTF-8 -t CP866; printf '\r\n'; } > utf8.doc
# What --text makes of the same bytes taken as KOI8-R, through a file already in UTF-8.
iconv -f KOI8-R -t UTF-8 ru.txt > as_koi8.txt
"$quorla" --export=koi8.doc -t as_koi8.txt

# case | arguments | input on standard input | what the reader gets
table='
sniffed file          | ru.txt    |        | utf8.doc
sniffed stream        | -         | ru.txt | utf8.doc
--text, the locale    | -t ru.txt |        | koi8.doc
--text stream         | -t -      | ru.txt | koi8.doc
'
while IFS='|' read -r name arguments input expected; do
	name=$(echo $name)
	# shellcheck disable=SC2086
	"${koi8[@]}" "$quorla" --export=out.doc $arguments < "${input:-/dev/null}"
	cmp -s out.doc "$expected" || fail "$name: $(od -An -tx1 out.doc | head -1)"
done < <(grep -v '^$' <<<"$table" | sed 's/ *| */|/g')
[ "$failures" = 0 ]
