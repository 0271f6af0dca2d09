#include "text_document.h"

#include <errno.h>
#include <langinfo.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#define CR 0x0D
#define LF 0x0A
#define TAB 0x09

#define TRANSLITERATION_MAX TEXT_TRANSLITERATION_MAX
// The bytes one character can put out: a row ended by it, its line end and its transliteration.
#define CHARACTER_OUTPUT_MAX (TEXT_COLUMNS + 2 + TRANSLITERATION_MAX)
// Characters decoded at a time.
#define DECODED_MAX 16
// The characters the text is decoded to: glibc's own form of them, UCS-4 in the
// machine's order, which its converters reach in one step (UTF-32LE takes two, and
// a two-step conversion into a small buffer redoes its first step at every call).
#define CHARACTERS "WCHAR_T"

// The character set of the locale; ASCII, the C locale's, is taken as UTF-8,
// which reads every ASCII text the same and the UTF-8 of today's files too.
static const char *locale_charset()
{
	const char *codeset = nl_langinfo(CODESET);
	if (!codeset || !*codeset || strcmp(codeset, "ANSI_X3.4-1968") == 0 || strcasecmp(codeset, "ASCII") == 0 ||
	    strcasecmp(codeset, "US-ASCII") == 0)
		return "UTF-8";
	return codeset;
}

static const char *charset_of(const char *charset)
{
	return charset && *charset ? charset : locale_charset();
}

// Opens a converter; on failure errno names the cause. iconv says EINVAL, "no such
// conversion", also when it could not open its module for want of a descriptor.
static iconv_t open_converter(const char *to, const char *from)
{
	iconv_t converter = iconv_open(to, from);
	if (converter == (iconv_t)-1 && errno == EINVAL) {
		int probe = dup(STDIN_FILENO);
		if (probe < 0 && (errno == EMFILE || errno == ENFILE))
			return converter;
		if (probe >= 0)
			close(probe);
		errno = EINVAL;
	}
	return converter;
}

bool text_document_open(text_document &document, const text_form &form, text_source source, void *context)
{
	document.decoder = open_converter(CHARACTERS, charset_of(form.charset));
	if (document.decoder == (iconv_t)-1)
		return false;
	std::string target = std::string(form.code_page_name) + "//TRANSLIT";
	document.transliterator = open_converter(target.c_str(), CHARACTERS);
	if (document.transliterator == (iconv_t)-1) {
		int cause = errno;
		iconv_close(document.decoder);
		errno = cause;
		return false;
	}
	document.source = source;
	document.context = context;
	document.form = form;
	// ASCII is itself in every code page; the table decides the rest, a code of
	// printable ASCII or past it before the glyph of a control that draws the same.
	document.reverse_count = 0;
	for (int pass = 0; pass < 2 && form.code_page_unicode; pass++) {
		for (int code = 1; code < 256; code++) {
			bool control = code < 0x20 || code == 0x7F;
			uint32_t character = form.code_page_unicode[code];
			if (control != (pass == 1) || character < 0x80)
				continue;
			document.reverse[document.reverse_count++] = {character, (uint8_t)code};
		}
	}
	// Sorted stably by character, the first code given a character stays first among its equals.
	std::stable_sort(document.reverse, document.reverse + document.reverse_count,
			 [](const text_code &a, const text_code &b) { return a.character < b.character; });
	document.input_ended = document.input_failed = document.flushed = false;
	document.after_cr = false;
	document.input_start = document.input_end = 0;
	document.converted_start = document.converted_end = 0;
	document.row_length = document.row_cells = document.row_break = 0;
	memset(document.transliterations, 0, sizeof document.transliterations);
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
	size_t cells = byte == TAB ? TEXT_TAB_CELLS : 1;
	if (document.row_cells + cells > TEXT_COLUMNS) {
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

// The code page's code for a character past ASCII; -1 when its table has none.
static int code_of(const text_document &document, uint32_t character)
{
	const text_code *end = document.reverse + document.reverse_count;
	const text_code *at = std::lower_bound(document.reverse, end, character,
					       [](const text_code &entry, uint32_t c) { return entry.character < c; });
	return at != end && at->character == character ? at->code : -1;
}

// Puts out one character: its code, else its transliteration, else '?'.
static void put_character(text_document &document, uint32_t character)
{
	if (character < 0x80) {
		put_byte(document, (uint8_t)character);
		return;
	}
	int code = code_of(document, character);
	if (code >= 0) {
		put_byte(document, (uint8_t)code);
		return;
	}
	text_transliteration &kept = document.transliterations[character % TEXT_TRANSLITERATIONS];
	if (kept.character != character) {
		uint32_t in_bytes[1] = {character};
		char *in = (char *)in_bytes, *out = (char *)kept.bytes;
		size_t in_left = sizeof in_bytes, out_left = sizeof kept.bytes;
		size_t done = iconv(document.transliterator, &in, &in_left, &out, &out_left);
		iconv(document.transliterator, nullptr, nullptr, &out, &out_left);
		iconv(document.transliterator, nullptr, nullptr, nullptr, nullptr);
		kept.character = character;
		kept.failed = done == (size_t)-1 || in_left != 0;
		kept.length = (uint8_t)(out - (char *)kept.bytes);
	}
	if (kept.failed) {
		put_byte(document, '?');
		return;
	}
	// A character with no look of its own (a byte order mark, a zero-width space) puts out nothing.
	for (size_t i = 0; i < kept.length; i++)
		put_byte(document, kept.bytes[i]);
}

// Converts as much of the input as the converted buffer takes; a character cut
// off at the input's end waits for the rest of its bytes unless none can come.
static void convert(text_document &document)
{
	char *in = (char *)document.input + document.input_start;
	size_t in_left = document.input_end - document.input_start;
	while (sizeof document.converted - document.converted_end >= DECODED_MAX * CHARACTER_OUTPUT_MAX) {
		uint32_t decoded[DECODED_MAX];
		char *out = (char *)decoded;
		size_t out_left = sizeof decoded;
		bool invalid = false;
		if (in_left > 0) {
			if (iconv(document.decoder, &in, &in_left, &out, &out_left) == (size_t)-1 && errno != E2BIG)
				invalid = errno == EILSEQ || document.input_ended;
		} else if (document.input_ended && !document.flushed) {
			iconv(document.decoder, nullptr, nullptr, &out, &out_left);
		}
		size_t count = (size_t)(out - (char *)decoded) / sizeof decoded[0];
		for (size_t i = 0; i < count; i++)
			put_character(document, decoded[i]);
		if (invalid) {
			// A byte that starts no character of the charset, or the start of one the text never finishes.
			put_byte(document, '?');
			in++;
			in_left--;
			continue;
		}
		if (in_left == 0 && document.input_ended && !document.flushed) {
			if (count == 0) {
				end_row(document);
				document.flushed = true;
			}
			continue;
		}
		if (count == 0)
			break;
	}
	document.input_start = (size_t)((uint8_t *)in - document.input);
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
	iconv_close(document.decoder);
	iconv_close(document.transliterator);
	document.decoder = document.transliterator = (iconv_t)-1;
}

bool text_characters(const char *charset, const uint8_t *bytes, size_t size, size_t max,
		     std::vector<uint32_t> &characters)
{
	iconv_t decoder = open_converter(CHARACTERS, charset_of(charset));
	if (decoder == (iconv_t)-1)
		return false;
	char *in = (char *)bytes;
	size_t in_left = size;
	while (in_left > 0 && characters.size() < max) {
		uint32_t decoded[4096];
		char *out = (char *)decoded;
		size_t out_left = std::min(sizeof decoded, (max - characters.size()) * sizeof decoded[0]);
		size_t done = iconv(decoder, &in, &in_left, &out, &out_left);
		int cause = errno;
		characters.insert(characters.end(), decoded, (uint32_t *)out);
		if (done == (size_t)-1 && cause == EINVAL)
			break;   // a character cut off where the block ends
		if (done == (size_t)-1 && cause == EILSEQ) {
			characters.push_back('?');
			in++;
			in_left--;
		}
	}
	iconv_close(decoder);
	return true;
}
