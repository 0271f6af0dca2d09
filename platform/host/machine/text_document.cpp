#include "text_document.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#include "arabic_forms.h"

// The bytes one character can put out: a row ended by it, its line end and its bytes in the code page.
#define CHARACTER_OUTPUT_MAX (ROW_CELLS + 2 + CODE_PAGE_ENCODED_MAX)
// Characters decoded at a time.
#define DECODED_MAX 16

bool text_document_open(text_document &document, const text_form &form, text_source source, void *context)
{
	document.decoder = text_decoder_open(form.charset);
	if (!document.decoder)
		return false;
	document.encoder = code_page_encoder_open(*form.page);
	if (!document.encoder) {
		int cause = errno;
		text_decoder_close(document.decoder);
		errno = cause;
		return false;
	}
	document.source = source;
	document.context = context;
	document.form = form;
	document.input_ended = document.input_failed = document.flushed = false;
	document.after_cr = false;
	document.input_start = document.input_end = 0;
	document.converted_start = document.converted_end = 0;
	document.row_length = document.row_cells = document.row_break = 0;
	document.line_direction = BIDI_NEUTRAL;
	for (int code = 0; code < 256; code++)
		document.turns_round[code] = bidi_turns_round(form.page->unicode[code]);
	document.joining_count = 0;
	document.forms_found = false;
	return true;
}

// Reads once more from the source behind what is left of the input; false when the source failed.
static bool read_input(text_document &document)
{
	size_t left = document.input_end - document.input_start;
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

// Puts out the row's first length bytes in the order they are seen.
static void put_row(text_document &document, size_t length)
{
	bool turns = document.line_direction == BIDI_RIGHT_TO_LEFT;
	for (size_t i = 0; i < length; i++)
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

// Ends the row being wrapped: its bytes go out, the next row starts empty.
static void end_row(text_document &document, size_t length)
{
	put_row(document, length);
	document.row_length = document.row_cells = document.row_break = 0;
}

static void put_line_end(text_document &document)
{
	static const uint8_t cr_lf[2] = {CR, LF};
	put_out(document, cr_lf, 2);
	document.after_cr = false;
}

// Puts out one byte of the code page, with the line ends made CR LF and the long lines wrapped.
static void put_byte(text_document &document, uint8_t byte)
{
	if (byte == CR || byte == LF) {
		end_row(document, document.row_length);
		document.line_direction = BIDI_NEUTRAL;
		if (byte == LF && !document.after_cr)
			put_line_end(document);
		else
			put_out(document, &byte, 1);
		document.after_cr = byte == CR;
		return;
	}
	document.after_cr = false;
	bool blank = byte == ' ' || byte == TAB;
	size_t cells = byte == TAB ? TAB_CELLS : 1;
	if (!document.form.wrap) {
		// The row goes out as it is seen, and the line goes on past the screen's edge.
		if (document.row_cells + cells > ROW_CELLS)
			end_row(document, document.row_length);
		document.row[document.row_length++] = byte;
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
		document.row_length = document.row_cells = rest;   // no blank follows the last blank
		document.row_break = 0;
	}
	document.row[document.row_length++] = byte;
	document.row_cells += cells;
	if (blank)
		document.row_break = document.row_length;
}

// Puts out one character as the code page shows it.
static void put_encoded(text_document &document, uint32_t character)
{
	// ASCII is itself in every code page, and most of most text.
	if (character < 0x80) {
		put_byte(document, (uint8_t)character);
		return;
	}
	uint8_t bytes[CODE_PAGE_ENCODED_MAX];
	size_t count = code_page_encode(*document.encoder, character, bytes);
	for (size_t i = 0; i < count; i++)
		put_byte(document, bytes[i]);
}

// The contextual form of an Arabic letter the code page has: the form itself,
// else another form of the letter that stands in for it.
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

// Puts out the joining letters held back, shaped now that what follows them is known.
static void put_joining(text_document &document)
{
	if (document.joining_count == 0)
		return;
	if (!document.forms_found) {
		// Each form is looked up in the page's table once, not once a letter.
		for (uint32_t i = 0; i < ARABIC_FORMS_COUNT; i++)
			document.forms[i] = form_in_page(*document.form.page, ARABIC_FORMS_FIRST + i);
		document.forms_found = true;
	}
	arabic_shape(document.joining, document.joining_count);
	for (size_t i = 0; i < document.joining_count; i++) {
		uint32_t form = document.joining[i];
		if (form >= ARABIC_FORMS_FIRST && form < ARABIC_FORMS_FIRST + ARABIC_FORMS_COUNT)
			form = document.forms[form - ARABIC_FORMS_FIRST];
		put_encoded(document, form);
	}
	document.joining_count = 0;
}

// Puts out one character of the text, a letter that joins once its neighbours are known.
static void put_character(text_document &document, uint32_t character)
{
	if (document.line_direction == BIDI_NEUTRAL)
		document.line_direction = bidi_strong_direction(character);
	if (arabic_joins(character)) {
		if (document.joining_count == TEXT_JOINING_MAX)
			put_joining(document);
		document.joining[document.joining_count++] = character;
		return;
	}
	if (document.joining_count > 0)
		put_joining(document);
	put_encoded(document, character);
}

// Converts as much of the input as the converted buffer takes; a character cut
// off at the input's end waits for the rest of its bytes unless none can come.
static void convert(text_document &document)
{
	const uint8_t *in = document.input + document.input_start;
	size_t in_left = document.input_end - document.input_start;
	// Room for what the characters decoded at once can put out, and the joining letters held back before them.
	while (sizeof document.converted - document.converted_end >=
	       (DECODED_MAX + TEXT_JOINING_MAX) * CHARACTER_OUTPUT_MAX) {
		uint32_t decoded[DECODED_MAX];
		uint32_t *out = decoded;
		size_t out_left = DECODED_MAX;
		bool invalid = false;
		if (in_left > 0) {
			decode_stop stop = text_decoder_decode(*document.decoder, in, in_left, out, out_left);
			invalid = stop == DECODE_INVALID || (stop == DECODE_INCOMPLETE && document.input_ended);
		} else if (document.input_ended && !document.flushed) {
			out += text_decoder_flush(*document.decoder, out, out_left);
		}
		size_t count = (size_t)(out - decoded);
		for (size_t i = 0; i < count; i++)
			put_character(document, decoded[i]);
		if (invalid) {
			// A byte that starts no character of the charset, or the start of one the text never finishes.
			put_joining(document);
			put_byte(document, '?');
			in++;
			in_left--;
			continue;
		}
		if (in_left == 0 && document.input_ended && !document.flushed) {
			if (count == 0) {
				put_joining(document);
				end_row(document, document.row_length);
				document.flushed = true;
			}
			continue;
		}
		if (count == 0)
			break;
	}
	document.input_start = (size_t)(in - document.input);
}

// Makes converted bytes ready to serve; false at the end of the text or when the source failed.
static bool refill(text_document &document)
{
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

void text_document_close(text_document &document)
{
	text_decoder_close(document.decoder);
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
			in++;
			in_left--;
		}
	}
	text_decoder_close(decoder);
	arabic_shape(characters.data(), characters.size());
	return true;
}
