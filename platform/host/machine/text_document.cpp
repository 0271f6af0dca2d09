#include "text_document.h"

#include <errno.h>
#include <langinfo.h>
#include <string.h>
#include <strings.h>

#define CR 0x0D
#define LF 0x0A

static const uint8_t utf8_bom[3] = {0xEF, 0xBB, 0xBF};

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

bool text_document_open(text_document &document, const char *charset, text_source source, void *context)
{
	if (!charset || !*charset)
		charset = locale_charset();
	document.converter = iconv_open("CP437//TRANSLIT", charset);
	if (document.converter == (iconv_t)-1)
		return false;
	document.source = source;
	document.context = context;
	document.utf8 = strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
	document.start_checked = false;
	document.input_ended = document.input_failed = document.flushed = false;
	document.after_cr = false;
	document.input_start = document.input_end = 0;
	document.converted_start = document.converted_end = 0;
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

// Drops a byte order mark at the very start; false while too few bytes have come to tell.
static bool check_start(text_document &document)
{
	size_t held = document.input_end - document.input_start;
	if (held < sizeof utf8_bom && !document.input_ended)
		return false;
	if (document.utf8 && held >= sizeof utf8_bom &&
	    memcmp(document.input + document.input_start, utf8_bom, sizeof utf8_bom) == 0)
		document.input_start += sizeof utf8_bom;
	document.start_checked = true;
	return true;
}

// Converts as much of the input as the converted buffer takes; a character cut
// off at the input's end waits for the rest of its bytes unless none can come.
static void convert(text_document &document)
{
	if (!document.start_checked && !check_start(document))
		return;
	char *in = (char *)document.input + document.input_start;
	size_t in_left = document.input_end - document.input_start;
	char *out = (char *)document.converted + document.converted_end;
	size_t out_left = sizeof document.converted - document.converted_end;
	while (in_left > 0 && out_left > 0) {
		if (iconv(document.converter, &in, &in_left, &out, &out_left) != (size_t)-1 || errno == E2BIG)
			break;
		if (errno == EINVAL && !document.input_ended)
			break;
		// A byte that starts no character of the charset, or the start of one the text never finishes.
		*out++ = '?';
		out_left--;
		in++;
		in_left--;
	}
	if (document.input_ended && in_left == 0 && !document.flushed &&
	    iconv(document.converter, nullptr, nullptr, &out, &out_left) != (size_t)-1)
		document.flushed = true;
	document.input_start = (size_t)((uint8_t *)in - document.input);
	document.converted_end = (size_t)((uint8_t *)out - document.converted);
}

// Makes converted bytes ready to serve; false at the end of the text or when the source failed.
static bool refill(text_document &document)
{
	document.converted_start = document.converted_end = 0;
	for (;;) {
		convert(document);
		if (document.converted_end > 0)
			return true;
		if (document.input_ended || document.input_failed || !read_input(document))
			return false;
	}
}

ssize_t text_document_read(text_document &document, uint8_t *buffer, size_t size)
{
	size_t count = 0;
	while (count < size) {
		if (document.converted_start == document.converted_end && !refill(document))
			break;
		uint8_t byte = document.converted[document.converted_start];
		if (byte == LF && !document.after_cr) {
			// The LF stays to be served after the CR put before it.
			byte = CR;
		} else {
			document.converted_start++;
		}
		buffer[count++] = byte;
		document.after_cr = byte == CR;
	}
	if (count == 0 && document.input_failed)
		return -1;
	return (ssize_t)count;
}

void text_document_close(text_document &document)
{
	iconv_close(document.converter);
	document.converter = (iconv_t)-1;
}
