#!/usr/bin/env bash
# Hebrew and Arabic end to end: each line of text comes out of --text in the
# order fribidi sees it, its Arabic letters in the forms fribidi shapes them to
# (a form the code page lacks as another form of the same letter), the code
# page chosen by itself; bytes read as stored are never turned round.
# Usage: right_to_left_test.sh QUORLA
set -euo pipefail
quorla=$(realpath "$1")
work=$(mktemp -d /tmp/quorla-right-to-left-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# language | code page auto chooses | a line with numbers and a Latin word inside
table='
Hebrew                 | 862 | שלום עולם! גרסה 2.5 של quorla (בדיקה) עם 3 > 1
Hebrew in a Latin line | 862 | The word שלום means peace, 100 times.
Arabic                 | 864 | مرحبا بالعالم، هذا test رقم 2024 لا؟
Arabic digits          | 864 | العدد ١٢٣ أكبر من 45 (تقريبا)
'

# The exported line as Unicode against fribidi's visual line: the same
# characters in the same places, each the very form fribidi gives or, where the
# code page has no code for that form, another form of the same letter.
compare() {
	python3 - "$@" <<'PY'
import sys, unicodedata, subprocess
ours_path, theirs_path, page = sys.argv[1:4]
ours = open(ours_path, encoding='utf-8').read().rstrip('\r\n')
# U+FEFF holds the place of a ligature's second letter and shows as nothing.
theirs = open(theirs_path, encoding='utf-8').read().rstrip('\n').replace('\ufeff', '')
def in_page(c):
    return subprocess.run(['iconv', '-f', 'UTF-8', '-t', 'CP' + page], input=c.encode(), capture_output=True).returncode == 0
def letter(c):
    return unicodedata.normalize('NFKC', c)
if len(ours) != len(theirs):
    sys.exit('%d characters, fribidi has %d:\n  %s\n  %s' % (len(ours), len(theirs), ours, theirs))
for at, (o, t) in enumerate(zip(ours, theirs)):
    if o != t and (in_page(t) or letter(o) != letter(t)):
        sys.exit('column %d is U+%04X, fribidi has U+%04X:\n  %s\n  %s' % (at, ord(o), ord(t), ours, theirs))
PY
}

while IFS='|' read -r language number text; do
	language=$(echo $language)
	name=${language// /_}
	printf '%s\n' "$text" > "$name.txt"
	"$quorla" --export="$name.doc" -t "$name.txt"
	"$quorla" --export="$name.named.doc" --codepage="$number" -t "$name.txt"
	cmp -s "$name.doc" "$name.named.doc" || fail "$language: auto did not choose $number"
	iconv -f "CP$number" -t UTF-8 "$name.named.doc" > "$name.seen"
	fribidi --nopad --nobreak "$name.txt" > "$name.fribidi"
	why=$(compare "$name.seen" "$name.fribidi" "$number" 2>&1) || fail "$language: $why"
	# The same bytes read as stored, named or found as quorla.doc, come through as they are.
	"$quorla" --export=stored.doc --codepage="$number" "$name.named.doc"
	cmp -s stored.doc "$name.named.doc" || fail "$language: bytes as stored were reordered"
	mkdir -p found && cp "$name.named.doc" found/quorla.doc
	(cd found && "$quorla" --export=../found.doc --codepage="$number")
	cmp -s found.doc "$name.named.doc" || fail "$language: quorla.doc found was reordered"
done < <(grep -v '^$' <<<"$table" | sed 's/ *| */|/g')
[ "$failures" = 0 ]
