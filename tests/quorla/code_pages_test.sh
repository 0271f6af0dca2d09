#!/usr/bin/env bash
# Every code page, each with a short text in a language it serves: --text
# chooses it by itself, the cells get its bytes in the order they are seen
# (fribidi's), the terminal's text cells show the text's own characters, and a
# recording draws each glyph dot for dot as the font built for that code page has it.
# Usage: code_pages_test.sh QUORLA GLYPH_ROWS cells|terminal|picture
set -euo pipefail
quorla=$(realpath "$1")
glyph_rows=$(realpath "$2")
part=$3
work=$(mktemp -d /tmp/quorla-code-pages-XXXXXX)
socket="quorla-code-pages-$$"
cleanup() {
	tmux -L "$socket" kill-server 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export LC_ALL=C.UTF-8
unset PC_DISPLAY PC_TRACE PC_FONT PC_TERMINAL_GRAPHICS

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# code page | a line of text only it shows whole, of those before it in the order of a tie
table='
437 | Ça fait déjà ½ ░▒▓ ╔═╗
850 | São João, À tout Õ ß
858 | Prix 5 €, Õ ß
852 | Zażółć gęślą jaźń
866 | Привет, мир! Ёлка
1125 | Ґудзик і ґанок
737 | Ελληνικά γράμματα
857 | Işık güzel İstanbul şehir
862 | שלום עולם
864 | ١٢٣، ٤٥٦
865 | Blåbærsyltetøy ╒╕
860 | Não são ╒╕
861 | Þú ert með ╒╕
863 | Où êtes-vous, Î Ï Û ╒╕
869 | «Ελληνικά» ΐ
855 | Љубав, ђак, џеп
775 | ā ī ū ķ ļ ņ ė ų
'

cases() { grep -v '^$' <<<"$table" | sed 's/ *| */|/'; }

# A line as it is seen, left to right: a Hebrew one turned round.
seen() { printf '%s\n' "$1" | fribidi --nopad --nobreak; }

# Auto chooses each code page, and the reader gets its bytes: the text as it is seen, as iconv makes it, with CR LF.
run_cells() {
	# 437's glyphs of the control codes, which iconv takes for controls: the codes themselves.
	printf '\xc2\xa7 3 \xc2\xb6 \xe2\x99\xa5 \xe2\x96\xba \xe2\x98\xba\n' > g.txt
	"$quorla" --export=g.doc g.txt
	cmp -s g.doc <(printf '\x15 3 \x14 \x03 \x10 \x01\r\n') ||
		fail "437's own glyphs: $(od -An -tx1 g.doc)"
	local number text
	while IFS='|' read -r number text; do
		printf '%s\n' "$text" > "$number.txt"
		"$quorla" --export=auto.doc -t "$number.txt"
		"$quorla" --export=named.doc --codepage="$number" -t "$number.txt"
		{ seen "$text" | tr -d '\n' | iconv -f UTF-8 -t "CP$number"; printf '\r\n'; } > expected.doc
		cmp -s named.doc expected.doc || fail "$number: the cells are not its bytes: $(od -An -tx1 named.doc | head -2)"
		cmp -s auto.doc named.doc || fail "$number: auto did not choose it"
		# Named without --text, a document already in the code page is shown in it: the reader gets it as stored.
		"$quorla" --export=raw.doc --codepage="$number" expected.doc
		cmp -s raw.doc expected.doc || fail "$number: bytes in the code page are not taken as stored"
	done < <(cases)
}

# The terminal's text cells show the text's own characters.
run_terminal() {
	local number text line
	# One session holds the server up, so that ending a case's session never ends the server under the next.
	tmux -L "$socket" -f /dev/null new-session -d -s keep "sleep 3600"
	while IFS='|' read -r number text; do
		# The line stands a hundred times, so that it is on the screen for twenty
		# seconds and more rather than the six one line takes to roll by: a busy
		# machine may leave the pane unread for longer than that.
		for ((line = 0; line < 100; line++)); do printf '%s\n' "$text"; done > "$number.txt"
		tmux -L "$socket" new-session -d -x 80 -y 25 -s "cp$number" \
			"env TERM=tmux-256color LC_ALL=C.UTF-8 $quorla --display=terminal --terminal-graphics=text -t $work/$number.txt; sleep 3600"
		local deadline=$((SECONDS + 30)) shown=
		until tmux -L "$socket" capture-pane -p -t "cp$number" | grep -qF -- "$(seen "$text")"; do
			if [ "$SECONDS" -ge "$deadline" ]; then
				shown=$(tmux -L "$socket" capture-pane -p -t "cp$number" | grep -v "^ *$" | head -3 || true)
				fail "$number: the text cells show $shown"
				break
			fi
			sleep 0.1
		done
		tmux -L "$socket" kill-session -t "cp$number"
	done < <(cases; echo '437|§ 3 ¶ ♥ ► ☺')
}

# A frame of the recording holds the row's dots exactly as the code page's font draws them.
run_picture() {
	local number text
	while IFS='|' read -r number text; do
		printf '%s\n' "$text" > "$number.txt"
		"$quorla" --record="$number.gif" -t "$number.txt" </dev/null
		"$quorla" --export="$number.doc" -t "$number.txt"
		"$glyph_rows" "$number" "$number.doc" > expected.rows
		local width
		width=$(head -1 expected.rows | tr -d '\n' | wc -c)
		# The middle frame has the row whole on screen; its dots of the text's colour as 1, the rest 0.
		local frames
		frames=$(identify "$number.gif" | wc -l)
		convert "$number.gif" -coalesce -delete 0-$((frames / 2 - 1)) -delete 1--1 \
			-crop "${width}x400+0+0" -fill white +opaque '#55FF55' -fill black -opaque '#55FF55' \
			-compress none pbm:- | tail -n +3 | tr -d ' \n' | fold -w "$width" > frame.rows
		local found=no y
		for ((y = 0; y + 16 <= $(wc -l <frame.rows); y++)); do
			if sed -n "$((y + 1)),$((y + 16))p" frame.rows | cmp -s - expected.rows; then
				found=yes
				break
			fi
		done
		[ "$found" = yes ] || fail "$number: no row of the recording is the text drawn in its font"
	done < <(cases)
}

case $part in
cells) run_cells ;;
terminal) run_terminal ;;
picture) run_picture ;;
*) echo "no part $part" >&2; exit 2 ;;
esac
[ "$failures" = 0 ]
