#include "text_document.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#include "arabic_forms.h"

// The bytes one character can put out: a row ended by it, its line end and its bytes in the code page.
#define CHARACTER_OUTPUT_MAX (ROW_CELLS + 2 + CODE_PAGE_ENCODED_MAX)
#define DECODED_MAX TEXT_DECODED_MAX
// The bytes past a line's end looked at for a box in the lines after it.
#define LOOK_AHEAD_LINES 4096
// The box-drawing characters.
#define BOX_FIRST 0x2500u
#define BOX_LAST 0x257Fu

bool text_document_open(text_document &document, const text_form &form, text_source source, void *context)
{
	document.decoder = text_decoder_open(form.charset);
	if (!document.decoder)
		return false;
	document.ahead = text_decoder_open(form.charset);
	document.encoder = document.ahead ? code_page_encoder_open(*form.page) : nullptr;
	if (!document.encoder) {
		int cause = errno;
		text_decoder_close(document.decoder);
		text_decoder_close(document.ahead);
		errno = cause;
		return false;
	}
	document.source = source;
	document.context = context;
	document.form = form;
	document.utf8 = text_decoder_reads_utf8(*document.decoder);
	document.input_ended = document.input_failed = document.decoded_all = document.flushed = false;
	document.after_cr = false;
	document.input_start = document.input_end = 0;
	document.input_offset = 0;
	document.box_line_open = false;
	document.behind_known = 0;
	document.behind_box = false;
	document.boxes_seen = 0;
	document.box_ahead_before = document.clear_ahead_before = document.clear_lines_before = 0;
	document.decided_before = 0;
	document.decided_narrow = false;
	document.pending_count = 0;
	document.coded_start = document.coded_end = 0;
	document.converted_start = document.converted_end = 0;
	document.row_length = document.row_cells = document.row_break = 0;
	document.line_direction = BIDI_NEUTRAL;
	bool forms = false;
	document.page_turns = false;
	for (int code = 0; code < 256; code++) {
		uint32_t character = form.page->unicode[code];
		document.turns_round[code] = bidi_turns_round(character);
		document.page_turns |= document.turns_round[code];
		document.strong[code] = code == TAB ? BIDI_NEUTRAL : bidi_strong_direction(character);
		document.box_code[code] = code >= 0x80 && character >= BOX_FIRST && character <= BOX_LAST;
		forms |= character >= ARABIC_FORMS_FIRST && character < ARABIC_FORMS_FIRST + ARABIC_FORMS_COUNT;
	}
	document.shapes = forms;
	// Letters to shape go through the decoder, as characters; the encoder's own loop would put them in as they are.
	// and an observer is told each character, which that loop does not say.
	document.utf8 = document.utf8 && !document.shapes && !form.observe;
	document.joining_count = 0;
	document.forms_found = false;
	document.converted_offset = 0;
	document.told_count = 0;
	document.told_pending = false;
	document.drawn_by_next = TEXT_NO_CHARACTER;
	return true;
}

// Reads once more from the source behind what is left of the input; false when the source failed.
static bool read_input(text_document &document)
{
	size_t left = document.input_end - document.input_start;
	document.input_offset += document.input_start;
	memmove(document.input, document.input + document.input_start, left);
	document.input_start = 0;
	document.input_end = left;
	ssize_t got = document.source(document.context, document.input + left, sizeof document.input - left);
	if (got < 0) {
		document.input_failed = true;
		return false;
	}
	if (got == 0)
		document.input_ended = true;
	document.input_end += (size_t)got;
	return true;
}

static void put_out(text_document &document, const uint8_t *bytes, size_t count)
{
	memcpy(document.converted + document.converted_end, bytes, count);
	document.converted_end += count;
}

// Tells the observer the row held, ended as how says, once served bytes are.
static void tell_row(text_document &document, uint64_t served, text_row_end how)
{
	document.form.observe(document.form.observe_context, document.told, document.told_count, served, how);
	document.told_count = 0;
	document.told_pending = false;
}

// Holds the characters of the row's first length bytes for the observer; a row
// held before that no CR ended goes on in this one.
static void hold_row(text_document &document, size_t length)
{
	if (length == 0)
		return;
	if (document.told_pending)
		tell_row(document, document.converted_offset + document.converted_end, ROW_GOES_ON);
	for (size_t i = 0; i < length; i++) {
		uint32_t character = document.row_character[i];
		if (document.row_before[i] != TEXT_NO_CHARACTER)
			document.told[document.told_count++] = document.row_before[i];
		if (character != TEXT_NO_CHARACTER)
			document.told[document.told_count++] = character == '\t' ? ' ' : character;
	}
	document.told_pending = true;
}

// Puts out a CR, with an LF after it or not; the observer is told the row it ends.
static void put_cr(text_document &document, bool lf)
{
	static const uint8_t cr_lf[2] = {CR, LF};
	put_out(document, cr_lf, lf ? 2 : 1);
	if (document.form.observe)
		tell_row(document, document.converted_offset + document.converted_end - (lf ? 1 : 0), ROW_AT_CR);
}

// Puts out the row's first length bytes in the order they are seen.
static void put_row(text_document &document, size_t length)
{
	if (document.form.observe)
		hold_row(document, length);
	// A code page without a right-to-left letter or an Arabic digit, as most are, never turns a row round.
	bool turns = document.line_direction == BIDI_RIGHT_TO_LEFT;
	for (size_t i = 0; i < length && document.page_turns; i++)
		turns |= document.turns_round[document.row[i]];
	// Most rows have nothing right to left in a line that is not: they read as stored.
	if (!turns) {
		put_out(document, document.row, length);
		return;
	}
	const code_page &page = *document.form.page;
	uint32_t characters[ROW_CELLS];
	for (size_t i = 0; i < length; i++) {
		uint8_t byte = document.row[i];
		// A tab separates what is on either side, whatever glyph its code has.
		characters[i] = byte == TAB ? '\t' : page.unicode[byte];
	}
	uint16_t seen[ROW_CELLS];
	uint32_t mirrored[ROW_CELLS];
	if (!bidi_visual_order(characters, length, document.line_direction, seen, mirrored)) {
		put_out(document, document.row, length);
		return;
	}
	uint8_t visual[ROW_CELLS];
	for (size_t i = 0; i < length; i++) {
		int mirror = mirrored[i] ? code_page_code(page, mirrored[i]) : -1;
		visual[i] = mirror >= 0 ? (uint8_t)mirror : document.row[seen[i]];
	}
	put_out(document, visual, length);
}

// The row's first length bytes less what a wrap leaves at its end: in a
// right-to-left line the blanks the row ends with would be seen at its start.
static size_t wrapped_length(const text_document &document, size_t length)
{
	if (document.line_direction == BIDI_RIGHT_TO_LEFT) {
		while (length > 0 && (document.row[length - 1] == ' ' || document.row[length - 1] == TAB))
			length--;
	}
	return length;
}

// Ends the row being wrapped: its first length bytes go out, the next row starts empty.
static void end_row(text_document &document, size_t length)
{
	put_row(document, length);
	document.row_length = document.row_cells = document.row_break = 0;
}

// Takes the line's direction from the first strong code of these, where it has none yet.
static void find_direction(text_document &document, const uint8_t *bytes, size_t count)
{
	for (size_t i = 0; i < count && document.line_direction == BIDI_NEUTRAL; i++)
		document.line_direction = document.strong[bytes[i]];
}

static void put_line_end(text_document &document)
{
	put_cr(document, true);
	document.after_cr = false;
}

// Puts byte at the row's end, with the characters it is of for an observer.
static void put_in_row(text_document &document, uint8_t byte)
{
	if (document.form.observe) {
		document.row_character[document.row_length] = document.byte_character;
		document.row_before[document.row_length] = document.byte_before;
	}
	document.row[document.row_length++] = byte;
}

// Puts out one byte of the code page, with the line ends made CR LF and the long lines wrapped.
static void put_byte(text_document &document, uint8_t byte)
{
	if (byte == CR || byte == LF) {
		end_row(document, document.row_length);
		document.line_direction = BIDI_NEUTRAL;
		if (byte == LF && !document.after_cr)
			put_line_end(document);
		else if (byte == CR)
			put_cr(document, false);
		else
			put_out(document, &byte, 1);
		document.after_cr = byte == CR;
		return;
	}
	document.after_cr = false;
	find_direction(document, &byte, 1);
	bool blank = byte == ' ' || byte == TAB;
	size_t cells = byte == TAB ? TAB_CELLS : 1;
	if (!document.form.wrap) {
		// The row goes out as it is seen, and the line goes on past the screen's edge.
		if (document.row_cells + cells > ROW_CELLS)
			end_row(document, document.row_length);
		put_in_row(document, byte);
		document.row_cells += cells;
		return;
	}
	if (document.row_cells + cells > ROW_CELLS) {
		if (blank) {
			// Where the row is full at a blank, the line ends there; the blank is not seen either way.
			end_row(document, wrapped_length(document, document.row_length));
			put_line_end(document);
			return;
		}
		size_t keep = document.row_break ? document.row_break : document.row_length;
		put_row(document, wrapped_length(document, keep));
		put_line_end(document);
		size_t rest = document.row_length - keep;
		memmove(document.row, document.row + keep, rest);
		if (document.form.observe) {
			memmove(document.row_character, document.row_character + keep, rest * sizeof(uint32_t));
			memmove(document.row_before, document.row_before + keep, rest * sizeof(uint32_t));
		}
		document.row_length = document.row_cells = rest;   // no blank follows the last blank
		document.row_break = 0;
	}
	put_in_row(document, byte);
	document.row_cells += cells;
	if (blank)
		document.row_break = document.row_length;
}

// The bytes that end a line or take more than a cell.
static inline bool special(uint8_t byte)
{
	return byte == TAB || byte == CR || byte == LF;
}

// The high bit of each byte of eight that is this byte, and no other bit; in
// the order of memory on a little-endian machine, as every target is.
static inline uint64_t lanes_of(uint64_t eight, uint8_t byte)
{
	const uint64_t low = 0x7F7F7F7F7F7F7F7Fu;
	uint64_t differ = eight ^ (0x0101010101010101u * byte);
	return ~(((differ & low) + low) | differ) & ~low;
}

// Puts out the text in the code page with its line ends and wrapping, as far as
// the converted buffer takes it. Bytes go as put_byte would put them one by one,
// but as much of a row as has room, up to a tab or a line end, goes in one copy.
static void lay_out(text_document &document)
{
	const uint8_t *at = document.coded + document.coded_start, *end = document.coded + document.coded_end;
	// A turn puts out at most a row and a line end.
	while (at < end && sizeof document.converted - document.converted_end >= CHARACTER_OUTPUT_MAX) {
		if (document.form.observe) {
			// A byte at a time, with the characters it is of.
			size_t index = (size_t)(at - document.coded);
			document.byte_character = document.coded_character[index];
			document.byte_before = document.coded_before[index];
			put_byte(document, *at++);
			continue;
		}
		if (special(*at) || document.row_cells == ROW_CELLS) {
			put_byte(document, *at++);
			continue;
		}
		size_t most = (size_t)(end - at), count = 0;
		if (!document.form.wrap) {
			// As far as the row has room: the row goes out as it is seen when it is full.
			most = std::min(most, ROW_CELLS - document.row_cells);
			while (count < most && !special(at[count]))
				count++;
			memcpy(document.row + document.row_length, at, count);
			document.row_length += count;
			document.row_cells += count;
		} else {
			// Where the row has room every byte but a tab takes one cell, and a blank is where it may break.
			most = std::min(most, ROW_CELLS - document.row_cells);
			size_t after_blank = 0;
			// Eight bytes at a time while none is a tab or a line end.
			for (; most - count >= 8; count += 8) {
				uint64_t eight;
				memcpy(&eight, at + count, 8);
				if (lanes_of(eight, TAB) | lanes_of(eight, CR) | lanes_of(eight, LF))
					break;
				uint64_t blanks = lanes_of(eight, ' ');
				if (blanks)
					after_blank = count + (size_t)(63 - __builtin_clzll(blanks)) / 8 + 1;
			}
			for (; count < most && !special(at[count]); count++)
				after_blank = at[count] == ' ' ? count + 1 : after_blank;
			memcpy(document.row + document.row_length, at, count);
			if (after_blank)
				document.row_break = document.row_length + after_blank;
			document.row_length += count;
			document.row_cells += count;
		}
		find_direction(document, at, count);
		document.after_cr = false;
		at += count;
	}
	document.coded_start = (size_t)(at - document.coded);
}

// Whether the line being coded has drawn a box before out, looking back in
// the coded buffer no further than its last line end or box, or than where the last look ended.
static bool box_behind(text_document &document, const uint8_t *out)
{
	size_t end = (size_t)(out - document.coded);
	bool box = document.behind_box;
	size_t boxes = code_page_encoder_boxes(*document.encoder);
	if (boxes == document.boxes_seen) {
		// No box since the last look, as in most text: only a line end can change what it found.
		const uint8_t *from = document.coded + document.behind_known;
		size_t count = end - document.behind_known;
		if (box && (memchr(from, LF, count) || memchr(from, CR, count)))
			box = false;
		document.behind_known = end;
		document.behind_box = box;
		return box;
	}
	document.boxes_seen = boxes;
	for (size_t i = end; i > document.behind_known; i--) {
		uint8_t byte = document.coded[i - 1];
		if (byte == CR || byte == LF || document.box_code[byte]) {
			box = byte != CR && byte != LF;
			break;
		}
	}
	document.behind_known = end;
	document.behind_box = box;
	return box;
}

// What the rest of a line holds.
enum line_ahead {
	AHEAD_BOX,       // a character that draws a box
	AHEAD_CLEAR,     // none, to its end
	AHEAD_UNKNOWN,   // its end is not read yet
};

// Whether a character draws a box in the code page.
static bool draws_box(const text_document &document, uint32_t character)
{
	if (character < BOX_FIRST || character > BOX_LAST)
		return false;
	int code = code_page_code(*document.form.page, character);
	return code >= 0 && document.box_code[code];
}

// Where the first character that draws a box is in the UTF-8 at in between
// from and end, whole before end; end when there is none. In UTF-8 each is E2
// 94 or E2 95 and a continuation; E2 is sought with memchr, as it is seldom in
// text but for its punctuation.
static size_t find_box(const text_document &document, const uint8_t *in, size_t from, size_t end)
{
	for (const uint8_t *e2 = from < end ? (const uint8_t *)memchr(in + from, 0xE2, end - from) : nullptr; e2;
	     e2 = (const uint8_t *)memchr(e2 + 1, 0xE2, end - (size_t)(e2 + 1 - in))) {
		size_t at = (size_t)(e2 - in);
		if (end - at < 3)
			break;
		uint32_t character = 0x2000u | (uint32_t)(e2[1] & 0x3F) << 6 | (e2[2] & 0x3F);
		if ((e2[1] & 0xC0) == 0x80 && (e2[2] & 0xC0) == 0x80 && draws_box(document, character))
			return at;
	}
	return end;
}

// Looks at the input ahead of in for the rest of the line.
static line_ahead scan_ahead(text_document &document, const uint8_t *in, size_t in_left)
{
	uint64_t offset = document.input_offset + (uint64_t)(in - document.input);
	if (offset < document.box_ahead_before)
		return AHEAD_BOX;
	if (offset < document.clear_ahead_before)
		return AHEAD_CLEAR;
	size_t at = 0;
	if (text_decoder_reads_utf8(*document.decoder)) {
		// The line's end, then a box-drawing character before it.
		const uint8_t *lf = (const uint8_t *)memchr(in, LF, in_left);
		size_t line = lf ? (size_t)(lf - in) : in_left;
		const uint8_t *cr = (const uint8_t *)memchr(in, CR, line);
		line = cr ? (size_t)(cr - in) : line;
		size_t box = find_box(document, in, 0, line);
		if (box < line) {
			document.box_ahead_before = offset + box;
			return AHEAD_BOX;
		}
		if (line < in_left) {
			document.clear_ahead_before = offset + line;
			// The lines after it up to the one with the next box have none either, behind or ahead:
			// looked for in a few kilobytes, so that each byte is looked at about once.
			size_t next = find_box(document, in, line, std::min(in_left, line + LOOK_AHEAD_LINES)),
			       end = next;
			while (end > line && in[end - 1] != LF && in[end - 1] != CR)
				end--;
			document.clear_lines_before = offset + std::max(end, line);
			return AHEAD_CLEAR;
		}
		at = in_left;
	} else {
		// Another character set, read by a decoder of its own from its first state.
		uint32_t scratch[DECODED_MAX];
		text_decoder_flush(*document.ahead, scratch, DECODED_MAX);
		const uint8_t *ahead = in;
		size_t ahead_left = in_left;
		while (ahead_left > 0) {
			uint32_t *end = scratch;
			size_t room = 1;
			const uint8_t *before = ahead;
			decode_stop stop = text_decoder_decode(*document.ahead, ahead, ahead_left, end, room);
			if (end > scratch) {
				uint64_t here = offset + (uint64_t)(before - in);
				if (scratch[0] == CR || scratch[0] == LF) {
					document.clear_ahead_before = here;
					return AHEAD_CLEAR;
				}
				if (draws_box(document, scratch[0])) {
					document.box_ahead_before = here;
					return AHEAD_BOX;
				}
			} else if (stop == DECODE_INVALID) {
				size_t skip = text_decoder_malformed(*document.ahead, ahead, ahead_left);
				ahead += skip;
				ahead_left -= skip;
			} else {
				break;
			}
		}
		at = (size_t)(ahead - in);
	}
	// The line goes on past what is read: more may be read behind it, unless the input is full or ended.
	size_t room = (size_t)(in - document.input) + (sizeof document.input - document.input_end);
	if (!document.input_ended && room > 0)
		return AHEAD_UNKNOWN;
	document.clear_ahead_before = offset + at;
	return AHEAD_CLEAR;
}

// Notes for the observer that the count bytes coded at out are written's, the
// character as the text had it; one that takes no byte because the next one's
// glyph draws it too (the lam of lam alef) goes before that one.
static void note_character(text_document &document, const uint8_t *out, size_t count, uint32_t written, bool drawn)
{
	if (count == 0) {
		if (drawn)
			document.drawn_by_next = written;
		return;
	}
	size_t at = (size_t)(out - document.coded);
	document.coded_character[at] = written;
	document.coded_before[at] = document.drawn_by_next;
	document.drawn_by_next = TEXT_NO_CHARACTER;
	for (size_t i = 1; i < count; i++)
		document.coded_character[at + i] = document.coded_before[at + i] = TEXT_NO_CHARACTER;
}

// Puts a character into the code page at out: written as the text had it, character as shaped.
static void encode_character(text_document &document, uint32_t character, bool narrow, uint8_t *&out, size_t &out_left,
			     uint32_t written)
{
	size_t count = code_page_encode(*document.encoder, character, out, narrow);
	if (document.form.observe)
		note_character(document, out, count, written, written != character);
	out += count;
	out_left -= count;
}

// The contextual form of an Arabic letter the code page has: the form itself,
// else another form that stands in for it.
static uint32_t form_in_page(const code_page &page, uint32_t form)
{
	if (code_page_code(page, form) >= 0)
		return form;
	uint32_t substitutes[ARABIC_SUBSTITUTES_MAX];
	size_t count = arabic_form_substitutes(form, substitutes);
	for (size_t i = 0; i < count; i++) {
		if (code_page_code(page, substitutes[i]) >= 0)
			return substitutes[i];
	}
	return form;
}

// Puts the joining letters held back into the code page, shaped now that what follows them is known.
static void code_joining(text_document &document, uint8_t *&out, size_t &out_left)
{
	if (document.joining_count == 0)
		return;
	if (!document.forms_found) {
		// Each form is looked up in the page's table once, not once a letter.
		for (uint32_t i = 0; i < ARABIC_FORMS_COUNT; i++)
			document.forms[i] = form_in_page(*document.form.page, ARABIC_FORMS_FIRST + i);
		document.forms_found = true;
	}
	if (document.form.observe)
		memcpy(document.joining_written, document.joining, document.joining_count * sizeof(uint32_t));
	arabic_shape(document.joining, document.joining_count);
	for (size_t i = 0; i < document.joining_count; i++) {
		uint32_t form = document.joining[i];
		if (form >= ARABIC_FORMS_FIRST && form < ARABIC_FORMS_FIRST + ARABIC_FORMS_COUNT)
			form = document.forms[form - ARABIC_FORMS_FIRST];
		// A letter's wider stand-in is cut by what its line drew before it: the letters wait for nothing more.
		bool narrow = code_page_stretches(*document.encoder, form) && box_behind(document, out);
		encode_character(document, form, narrow, out, out_left,
				 document.form.observe ? document.joining_written[i] : form);
	}
	document.joining_count = 0;
}

// Puts characters into the code page at out, a letter that joins waiting for the
// character after it; the count put, fewer when a transliteration wider than
// its character waits for the rest of its line to be read. in is the input after them.
static size_t code_characters(text_document &document, const uint32_t *characters, size_t count, const uint8_t *in,
			      size_t in_left, uint8_t *&out, size_t &out_left)
{
	for (size_t i = 0; i < count; i++) {
		uint32_t character = characters[i];
		if (document.shapes && arabic_joins(character)) {
			if (document.joining_count == TEXT_JOINING_MAX)
				code_joining(document, out, out_left);
			document.joining[document.joining_count++] = character;
			continue;
		}
		code_joining(document, out, out_left);
		bool narrow = false;
		uint64_t offset = document.input_offset + (uint64_t)(in - document.input);
		if (code_page_stretches(*document.encoder, character) && (narrow = box_behind(document, out))) {
			// So are those after it up to the line's end, which in UTF-8 a look finds.
			if (count == 1 && text_decoder_reads_utf8(*document.decoder)) {
				const uint8_t *lf = (const uint8_t *)memchr(in, LF, in_left);
				size_t line = lf ? (size_t)(lf - in) : in_left;
				const uint8_t *cr = (const uint8_t *)memchr(in, CR, line);
				document.decided_before = offset + (cr ? (size_t)(cr - in) : line);
				document.decided_narrow = true;
			}
		} else if (code_page_stretches(*document.encoder, character)) {
			// The characters decoded after it come first in what is ahead.
			line_ahead ahead = AHEAD_UNKNOWN;
			for (size_t next = i + 1; next < count && ahead == AHEAD_UNKNOWN; next++) {
				if (characters[next] == CR || characters[next] == LF)
					ahead = AHEAD_CLEAR;
				else if (draws_box(document, characters[next]))
					ahead = AHEAD_BOX;
			}
			if (ahead == AHEAD_UNKNOWN) {
				ahead = scan_ahead(document, in, in_left);
				// What the look found holds for what it looked at.
				if (ahead != AHEAD_UNKNOWN) {
					document.decided_narrow = ahead == AHEAD_BOX;
					document.decided_before = document.decided_narrow
									  ? document.box_ahead_before
									  : std::max(document.clear_ahead_before,
										     document.clear_lines_before);
				}
			}
			if (ahead == AHEAD_UNKNOWN)
				return i;
			narrow = ahead == AHEAD_BOX;
		}
		encode_character(document, character, narrow, out, out_left, character);
	}
	return count;
}

// Codes characters as code_characters does; those it leaves wait in pending. False when some wait.
static bool code_or_hold(text_document &document, const uint32_t *characters, size_t count, const uint8_t *in,
			 size_t in_left, uint8_t *&out, size_t &out_left)
{
	size_t done = code_characters(document, characters, count, in, in_left, out, out_left);
	memmove(document.pending, characters + done, (count - done) * sizeof *characters);
	document.pending_count = count - done;
	return done == count;
}

// Puts as much of the input as the coded buffer takes into the code page; a
// character cut off at the input's end waits for the rest of its bytes unless
// none can come. False when nothing more can be done before more input.
static bool code_input(text_document &document)
{
	const uint8_t *in = document.input + document.input_start;
	size_t in_left = document.input_end - document.input_start;
	uint8_t *out = document.coded;
	size_t out_left = sizeof document.coded;
	document.behind_known = 0;
	document.behind_box = document.box_line_open;
	// Room for the characters decoded at once, and the joining letters held back before them.
	while (out_left > (DECODED_MAX + TEXT_JOINING_MAX) * CODE_PAGE_ENCODED_MAX) {
		if (document.pending_count > 0) {
			uint32_t pending[DECODED_MAX];
			size_t count = document.pending_count;
			memcpy(pending, document.pending, count * sizeof *pending);
			if (!code_or_hold(document, pending, count, in, in_left, out, out_left))
				break;
			continue;
		}
		// UTF-8's well-formed characters by the encoder's loop, the rest by the decoder one at a time.
		if (document.utf8) {
			uint64_t offset = document.input_offset + (uint64_t)(in - document.input);
			const uint8_t *decided =
				document.decided_before > offset
					? in + (size_t)std::min<uint64_t>(document.decided_before - offset, in_left)
					: nullptr;
			code_page_encode_utf8(*document.encoder, in, in_left, out, out_left, decided,
					      document.decided_narrow);
			if (out_left <= DECODED_MAX * CODE_PAGE_ENCODED_MAX)
				break;
		}
		uint32_t decoded[DECODED_MAX];
		if (in_left == 0) {
			if (document.input_ended) {
				size_t count = text_decoder_flush(*document.decoder, decoded, DECODED_MAX);
				if (!code_or_hold(document, decoded, count, in, in_left, out, out_left))
					break;
				if (count == 0)
					code_joining(document, out, out_left);
				document.decoded_all = count == 0;
			}
			break;
		}
		uint32_t *decoded_end = decoded;
		size_t room = document.utf8 ? 1 : DECODED_MAX;
		decode_stop stop = text_decoder_decode(*document.decoder, in, in_left, decoded_end, room);
		if (!code_or_hold(document, decoded, (size_t)(decoded_end - decoded), in, in_left, out, out_left))
			break;
		if (stop == DECODE_INVALID || (stop == DECODE_INCOMPLETE && document.input_ended)) {
			// A malformed sequence, or the start of a character the text never finishes: one '?'.
			code_joining(document, out, out_left);
			if (document.form.observe)
				note_character(document, out, 1, 0xFFFDu, false);
			*out++ = '?';
			out_left--;
			size_t skip = text_decoder_malformed(*document.decoder, in, in_left);
			in += skip;
			in_left -= skip;
			continue;
		}
		if (decoded_end == decoded)
			break;
	}
	// Whether the line the next coding goes on with has drawn a box.
	document.box_line_open = box_behind(document, out);
	document.input_start = (size_t)(in - document.input);
	document.coded_start = 0;
	document.coded_end = (size_t)(out - document.coded);
	return document.coded_end > 0 || document.decoded_all;
}

// Converts as much of the input as the converted buffer takes, until it wants more input.
static void convert(text_document &document)
{
	for (;;) {
		lay_out(document);
		if (document.coded_start < document.coded_end ||
		    sizeof document.converted - document.converted_end < CHARACTER_OUTPUT_MAX)
			return;
		if (document.decoded_all) {
			if (!document.flushed) {
				end_row(document, document.row_length);
				if (document.form.observe && document.told_pending)
					tell_row(document, document.converted_offset + document.converted_end,
						 ROW_AT_TEXT_END);
			}
			document.flushed = true;
			return;
		}
		if (!code_input(document))
			return;
	}
}

// Makes converted bytes ready to serve; false at the end of the text or when the source failed.
static bool refill(text_document &document)
{
	document.converted_offset += document.converted_end;
	document.converted_start = document.converted_end = 0;
	for (;;) {
		convert(document);
		if (document.converted_end > 0)
			return true;
		if (document.flushed || document.input_failed || !read_input(document))
			return false;
	}
}

ssize_t text_document_read(text_document &document, uint8_t *buffer, size_t size)
{
	size_t count = 0;
	while (count < size) {
		if (document.converted_start == document.converted_end && !refill(document))
			break;
		size_t take = std::min(size - count, document.converted_end - document.converted_start);
		memcpy(buffer + count, document.converted + document.converted_start, take);
		document.converted_start += take;
		count += take;
	}
	if (count == 0 && document.input_failed)
		return -1;
	return (ssize_t)count;
}

size_t text_document_missing(const text_document &document)
{
	return document.encoder ? code_page_encoder_missing(*document.encoder) : 0;
}

void text_document_close(text_document &document)
{
	text_decoder_close(document.decoder);
	text_decoder_close(document.ahead);
	document.ahead = nullptr;
	code_page_encoder_close(document.encoder);
	document.decoder = nullptr;
	document.encoder = nullptr;
}

bool text_characters(const char *charset, const uint8_t *bytes, size_t size, size_t max,
		     std::vector<uint32_t> &characters)
{
	text_decoder *decoder = text_decoder_open(charset);
	if (!decoder)
		return false;
	const uint8_t *in = bytes;
	size_t in_left = size;
	while (in_left > 0 && characters.size() < max) {
		uint32_t decoded[4096];
		uint32_t *out = decoded;
		size_t out_left = std::min(sizeof decoded / sizeof decoded[0], max - characters.size());
		decode_stop stop = text_decoder_decode(*decoder, in, in_left, out, out_left);
		characters.insert(characters.end(), decoded, out);
		if (stop == DECODE_INCOMPLETE)
			break;   // a character cut off where the block ends
		if (stop == DECODE_INVALID) {
			characters.push_back('?');
			size_t skip = text_decoder_malformed(*decoder, in, in_left);
			in += skip;
			in_left -= skip;
		}
	}
	text_decoder_close(decoder);
	arabic_shape(characters.data(), characters.size());
	return true;
}
