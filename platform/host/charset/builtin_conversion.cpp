// The conversion with tables of its own, for targets with no iconv to trust
// (the browser's C library has no transliteration, and marks what a code page
// lacks with '*'): UTF-8 decoded by the one decoder of it, and for what a code
// page's table lacks, the commonest typographic marks as glibc transliterates
// them. Any other character is '?'.
#include <errno.h>
#include <string.h>
#include <strings.h>

#include "conversion.h"
#include "transliteration.h"
#include "utf8.h"

struct text_decoder {};

struct transliterator {};

namespace {

struct transliteration {
	uint32_t code_point;
	const char *text;
};

// What glibc's transliteration gives for marks that DOS code pages lack, and that plain text often has.
const transliteration transliterations[] = {
	{0x2018, "'"},
	{0x2019, "'"},
	{0x201A, ","},
	{0x201B, "'"},
	{0x201C, "\""},
	{0x201D, "\""},
	{0x201E, ",,"},
	{0x2010, "-"},
	{0x2011, "-"},
	{0x2012, "-"},
	{0x2013, "-"},
	{0x2014, "--"},
	{0x2026, "..."},
	{0x20AC, "EUR"},
	{0x2022, "o"},
	{0x00A9, "(C)"},
	{0x00AE, "(R)"},
	{0x2122, "(TM)"},
	{0x00D7, "x"},
	{0x2039, "<"},
	{0x203A, ">"},
	{0x00AD, "-"},
	// Characters with no look of their own: a byte order mark, zero-width spaces.
	{0xFEFF, ""},
	{0x200B, ""},
	{0x2060, ""},
};

// The character sets read here: UTF-8, and ASCII, which UTF-8 reads the same.
bool reads(const char *charset)
{
	static const char *const names[] = {"UTF-8", "UTF8", "ASCII", "US-ASCII", "ANSI_X3.4-1968"};
	if (!charset || !*charset)
		return true;   // the page's locale, and a locale-less program's, is UTF-8
	for (const char *name : names) {
		if (strcasecmp(charset, name) == 0)
			return true;
	}
	return false;
}

text_decoder the_decoder;
transliterator the_transliterator;

}

text_decoder *text_decoder_open(const char *charset)
{
	if (!reads(charset)) {
		errno = EINVAL;
		return nullptr;
	}
	return &the_decoder;
}

decode_stop text_decoder_decode(text_decoder &, const uint8_t *&in, size_t &in_left, uint32_t *&out, size_t &out_left)
{
	while (in_left > 0) {
		uint32_t code_point;
		size_t taken = 0;
		utf8_result result = utf8_decode(in, in_left, code_point, taken);
		if (result != UTF8_CHARACTER)
			return result == UTF8_INCOMPLETE ? DECODE_INCOMPLETE : DECODE_INVALID;
		if (out_left == 0)
			return DECODE_FULL;
		*out++ = code_point;
		out_left--;
		in += taken;
		in_left -= taken;
	}
	return DECODE_ALL;
}

size_t text_decoder_flush(text_decoder &, uint32_t *, size_t)
{
	return 0;   // UTF-8 holds nothing back between characters
}

bool text_decoder_reads_utf8(const text_decoder &)
{
	return true;   // ASCII too is read as UTF-8
}

void text_decoder_close(text_decoder *) {}

transliterator *transliterator_open(const code_page &)
{
	return &the_transliterator;
}

bool transliterate(transliterator &, uint32_t character, uint8_t *bytes, size_t max, size_t &length)
{
	for (const transliteration &t : transliterations) {
		if (t.code_point != character)
			continue;
		length = strlen(t.text);
		if (length > max)
			return false;
		memcpy(bytes, t.text, length);
		return true;
	}
	return false;
}

void transliterator_close(transliterator *) {}
