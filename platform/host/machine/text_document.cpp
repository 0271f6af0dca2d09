#include "text_document.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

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
	document.utf8 = text_decoder_reads_utf8(*document.decoder);
	document.input_ended = document.input_failed = document.decoded_all = document.flushed = false;
	document.after_cr = false;
	document.input_start = document.input_end = 0;
	document.coded_start = document.coded_end = 0;
	document.converted_start = document.converted_end = 0;
	document.row_length = document.row_cells = document.row_break = 0;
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

// Ends the row being wrapped: its bytes go out, the next row starts empty.
static void end_row(text_document &document)
{
	put_out(document, document.row, document.row_length);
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
		end_row(document);
		if (byte == LF && !document.after_cr)
			put_line_end(document);
		else
			put_out(document, &byte, 1);
		document.after_cr = byte == CR;
		return;
	}
	document.after_cr = false;
	if (!document.form.wrap) {
		put_out(document, &byte, 1);
		return;
	}
	bool blank = byte == ' ' || byte == TAB;
	size_t cells = byte == TAB ? TAB_CELLS : 1;
	if (document.row_cells + cells > ROW_CELLS) {
		if (blank) {
			// Where the row is full at a blank, the line ends there; the blank is not seen either way.
			end_row(document);
			put_line_end(document);
			return;
		}
		size_t keep = document.row_break ? document.row_break : document.row_length;
		put_out(document, document.row, keep);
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
		if (special(*at) || (document.form.wrap && document.row_cells == ROW_CELLS)) {
			put_byte(document, *at++);
			continue;
		}
		size_t most = (size_t)(end - at), count = 0;
		if (!document.form.wrap) {
			while (count < most && at[count] != CR && at[count] != LF)
				count++;
			put_out(document, at, count);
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
		document.after_cr = false;
		at += count;
	}
	document.coded_start = (size_t)(at - document.coded);
}

// Puts a character into the code page at out.
static void code_character(text_document &document, uint32_t character, uint8_t *&out, size_t &out_left)
{
	size_t count = code_page_encode(*document.encoder, character, out);
	out += count;
	out_left -= count;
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
	while (out_left > DECODED_MAX * CODE_PAGE_ENCODED_MAX) {
		// UTF-8's well-formed characters by the encoder's loop, the rest by the decoder one at a time.
		if (document.utf8) {
			code_page_encode_utf8(*document.encoder, in, in_left, out, out_left);
			if (out_left <= DECODED_MAX * CODE_PAGE_ENCODED_MAX)
				break;
		}
		uint32_t decoded[DECODED_MAX];
		if (in_left == 0) {
			if (document.input_ended) {
				size_t count = text_decoder_flush(*document.decoder, decoded, DECODED_MAX);
				for (size_t i = 0; i < count; i++)
					code_character(document, decoded[i], out, out_left);
				document.decoded_all = count == 0;
			}
			break;
		}
		uint32_t *decoded_end = decoded;
		size_t room = document.utf8 ? 1 : DECODED_MAX;
		decode_stop stop = text_decoder_decode(*document.decoder, in, in_left, decoded_end, room);
		for (const uint32_t *character = decoded; character < decoded_end; character++)
			code_character(document, *character, out, out_left);
		if (stop == DECODE_INVALID || (stop == DECODE_INCOMPLETE && document.input_ended)) {
			// A byte that starts no character of the charset, or the start of one the text never finishes.
			*out++ = '?';
			out_left--;
			in++;
			in_left--;
			continue;
		}
		if (decoded_end == decoded)
			break;
	}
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
			if (!document.flushed)
				end_row(document);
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
	return true;
}
