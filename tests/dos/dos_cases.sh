# What QUORLA.COM's tests under dosbox and under FreeDOS share: the
# documents, the runs that check only what it leaves behind, and the checks
# of the screen dumps that SCRDUMP.COM writes before and after a run. Sourced
# by dosbox_test.sh and freedos_test.sh, with drive (the folder of the DOS
# disk's files), tmp (a scratch folder), quorla_elf and fail set.

# document_lines COUNT WIDTH [TAIL]: COUNT lines of WIDTH characters, each
# followed by TAIL and ended by CR LF.
document_lines()
{
	local n pad
	pad=$(printf '%0*d' "$2" 0)
	for ((n = 0; n < $1; n++)); do
		printf '%-*.*s%s\r\n' "$2" "$2" "line $n of the document, $pad" "${3:-}"
	done
}

# The documents of the cases, written to standard output.
document_short()
{
	printf 'abc\r\nd\tef\r\nlast line without its end'
}

# Three blocks of 16 KB and a part of a fourth, in lines of 150 columns.
document_several_blocks()
{
	document_lines 350 148
}

# A line that runs on past row 26, and one longer than all of display memory
# below row 25, which crosses a block boundary on its way.
document_long_line()
{
	document_lines 3 40
	printf 'x%.0s' $(seq 300); printf '\r\n'
	printf 'y%.0s' $(seq 20000); printf '\r\n'
	document_lines 3 40
}

# At 2 scan lines a frame this document would roll for minutes, far past the
# run's limit: ending in time means Esc ended the run.
document_long()
{
	document_lines 3000 40
}

# Distinct lines with tabs, control codes that show as glyphs (a lone LF
# among them), and box lines, shades and letters from the upper half of
# code page 437.
document_glyphs()
{
	local n
	for ((n = 0; n < 24; n++)); do
		printf 'line %02d\t\x01\x02\x03\x04\x05\x06 \xb0\xb1\xb2\xdb \xc9\xcd\xbb\xba\xc8\xbc\t\x81\x82\xa4\xe1\xe3\xf8 \x0a\x1a %s\r\n' \
			"$n" "$(printf '#%.0s' $(seq $((n + 1))))"
	done
}

# The screen the reader leaves: mode 0x03, rows 0 to 25 all 0x0700 cells,
# Preset Row Scan 0 and the cursor shown (bit 5 of Cursor Start clear).
expect_clean_screen()
{
	local dump=$drive/AFTER.BIN tail
	[ "$(stat -c %s "$dump")" -eq 4163 ] || fail "the dump is not 4163 bytes"
	printf '\x00\x07%.0s' $(seq 2080) > "$tmp/clear.bin"
	cmp -s -n 4160 "$dump" "$tmp/clear.bin" ||
		fail "rows 0 to 25 are not all 0x0700 cells; first difference: $(cmp -n 4160 "$dump" "$tmp/clear.bin" || true)"
	read -r -a tail < <(od -An -v -tu1 -j 4160 -N 3 "$dump")
	[ "${tail[0]}" -eq 0 ] || fail "Preset Row Scan is ${tail[0]}, expected 0"
	(( (tail[1] & 0x20) == 0 )) || fail "the cursor is hidden (Cursor Start ${tail[1]})"
	[ "${tail[2]}" -eq 3 ] || fail "video mode ${tail[2]}, expected 3"
}

# The screen left exactly as it was before the run.
expect_unchanged_screen()
{
	cmp -s "$drive/BEFORE.BIN" "$drive/AFTER.BIN" || fail "the screen changed: $(cmp "$drive/BEFORE.BIN" "$drive/AFTER.BIN" || true)"
}

# The paragraphs from the program segment prefix on that QUORLA.COM needs:
# its image and BSS, then a 2 KB stack.
needed_paragraphs()
{
	local end
	end=$(printf '%d' "0x$(nm "$quorla_elf" | awk '$3 == "_end" { print $1 }')")
	echo $(((end + 2048 + 15) / 16))
}

# The runs that check only what QUORLA.COM leaves behind. Keys are for
# printf, into a key file that standard input comes from; "-" for none.
# Memory is the block DOS gives it: "all", or the paragraphs it needs less
# some ("needed-1"; with 300 less the block ends inside the BSS), which
# SMALLMEM.COM lays out, and where it checks that nothing past the block was
# written.
#
# QUORLA.COM's runs end to end below take keys from a file and never 0x03:
# under FreeDOS (kernel 2040) a 0x03 byte read from redirected standard
# input by the DOS key calls crashes the kernel itself ("Invalid Opcode").
#
# case           document         keys      memory     status  screen after
end_cases=(
	"NoDocument     -                -         all        255     unchanged"
	"ShortDocument  short            +++++     all        0       clean"
	"SeveralBlocks  several_blocks   +++++     all        0       clean"
	"LongLine       long_line        +++++     all        0       clean"
	"EscPartWay     long             +\\033    all        0       clean"
	"MemoryShort    short            +++++     needed-1   8       unchanged"
	"MemoryNoBss    short            +++++     needed-300 8       unchanged"
	"MemoryEnough   short            +++++     needed-0   0       clean"
)

# prepare_end_case NAME: the row of end_cases for NAME: its document and key
# file written to the drive, and end_command (the batch file's line),
# end_status and end_screen set; false when there is no such row.
prepare_end_case()
{
	local row name document keys memory
	for row in "${end_cases[@]}"; do
		read -r name document keys memory end_status end_screen <<< "$row"
		[ "$name" = "$1" ] || continue
		[ "$document" = - ] || "document_$document" > "$drive/QUORLA.DOC"
		case $memory in
		all) end_command=QUORLA ;;
		needed-*) end_command="SMALLMEM $(($(needed_paragraphs) - ${memory#needed-})) QUORLA.COM" ;;
		esac
		if [ "$keys" != - ]; then
			printf "$keys" > "$drive/KEYS.TXT"
			end_command+=' < KEYS.TXT'
		fi
		return 0
	done
	return 1
}

# The names of the rows of end_cases, one a line.
end_case_names()
{
	local row
	for row in "${end_cases[@]}"; do echo "${row%% *}"; done
}
