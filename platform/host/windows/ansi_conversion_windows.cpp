// The decoder on Windows: UTF-8 (and ASCII, which UTF-8 reads the same) by the
// decoder every target shares, so that it reads as on Linux; the Windows code
// pages of one or two bytes a character by the system's own tables; text of
// no named character set in the ANSI code page, as Windows programs have
// written it.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <windows.h>

#include "ansi_conversion_windows.h"
#include "utf8_decoder.h"

namespace {

// What a byte of a code page is, where it is no character of its own.
const uint32_t NO_CHARACTER = 0xFFFFFFFF;
const uint32_t LEAD_BYTE = 0xFFFFFFFE;   // the first of two

}

struct text_decoder {
	unsigned code_page;         // CP_UTF8 for UTF-8, read by the shared decoder
	uint32_t characters[256];   // each byte's character, or NO_CHARACTER or LEAD_BYTE
};

namespace {

// The names read as UTF-8, iconv's names of it and of ASCII.
const char *const utf8_names[] = {"UTF-8", "UTF8", "ASCII", "US-ASCII", "ANSI_X3.4-1968"};

// Names with a code page of their own.
const struct {
	const char *name;
	unsigned code_page;
} named_pages[] = {{"KOI8-R", 20866}, {"KOI8-U", 21866}};

// Names of a code page by its number: the code page is base plus the number,
// from low to high. Whether Windows has a page numbered so, it says at open.
const struct {
	const char *prefix;
	unsigned low, high, base;
} numbered_pages[] = {
	{"CP", 37, 65001, 0},          // iconv's CP437, CP850, CP1252, CP932
	{"WINDOWS-", 1250, 1258, 0},   // iconv's names of the ANSI code pages
	{"ISO-8859-", 1, 16, 28590},   // the ISO 8859 parts, in Windows's numbers
	{"ISO8859-", 1, 16, 28590},
};

// The number spelled by the digits at text alone, 0 where there is none or past 65535.
unsigned number_at(const char *text)
{
	size_t digits = strspn(text, "0123456789");
	if (digits == 0 || digits > 5 || text[digits])
		return 0;
	unsigned long number = strtoul(text, nullptr, 10);
	return number <= 0xFFFF ? (unsigned)number : 0;
}

// The code page charset names (iconv's name, in any case), 0 where none.
unsigned code_page_named(const char *charset)
{
	for (const char *name : utf8_names) {
		if (strcasecmp(charset, name) == 0)
			return CP_UTF8;
	}
	for (const auto &page : named_pages) {
		if (strcasecmp(charset, page.name) == 0)
			return page.code_page;
	}
	for (const auto &pages : numbered_pages) {
		size_t length = strlen(pages.prefix);
		if (strncasecmp(charset, pages.prefix, length) != 0)
			continue;
		unsigned number = number_at(charset + length);
		if (number >= pages.low && number <= pages.high)
			return pages.base + number;
	}
	return 0;
}

// The decoder's table of the bytes of code_page; false where Windows reads
// that page in no way of one or two bytes a character.
bool make_table(text_decoder &decoder, unsigned code_page)
{
	CPINFO info;
	if (!GetCPInfo(code_page, &info) || info.MaxCharSize > 2)
		return false;
	bool double_byte = info.MaxCharSize == 2;
	for (unsigned byte = 0; byte < 256; byte++) {
		char in = (char)byte;
		WCHAR out[2];
		if (double_byte && IsDBCSLeadByteEx(code_page, (BYTE)byte))
			decoder.characters[byte] = LEAD_BYTE;
		else if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1)
			decoder.characters[byte] = out[0];
		else
			decoder.characters[byte] = NO_CHARACTER;
	}
	return true;
}

}

text_decoder *text_decoder_open_in(const char *charset, unsigned ansi_code_page)
{
	unsigned code_page = charset && *charset ? code_page_named(charset) : ansi_code_page;
	if (code_page == CP_UTF8)
		return new text_decoder{CP_UTF8, {}};
	text_decoder *decoder = new text_decoder{code_page, {}};
	if (code_page == 0 || !make_table(*decoder, code_page)) {
		delete decoder;
		errno = EINVAL;
		return nullptr;
	}
	return decoder;
}

text_decoder *text_decoder_open(const char *charset)
{
	return text_decoder_open_in(charset, GetACP());
}

decode_stop text_decoder_decode(text_decoder &decoder, const uint8_t *&in, size_t &in_left, uint32_t *&out,
				size_t &out_left)
{
	if (decoder.code_page == CP_UTF8)
		return utf8_text_decode(in, in_left, out, out_left);
	while (in_left) {
		if (!out_left)
			return DECODE_FULL;
		uint32_t character = decoder.characters[*in];
		size_t taken = 1;
		if (character == LEAD_BYTE) {
			if (in_left < 2)
				return DECODE_INCOMPLETE;
			WCHAR wide[2];
			if (MultiByteToWideChar(decoder.code_page, MB_ERR_INVALID_CHARS, (const char *)in, 2, wide,
						2) != 1)
				return DECODE_INVALID;
			character = wide[0];
			taken = 2;
		} else if (character == NO_CHARACTER) {
			return DECODE_INVALID;
		}
		*out++ = character;
		out_left--;
		in += taken;
		in_left -= taken;
	}
	return DECODE_ALL;
}

size_t text_decoder_malformed(const text_decoder &decoder, const uint8_t *in, size_t in_left)
{
	if (decoder.code_page == CP_UTF8)
		return utf8_malformed_length(in, in_left);
	// A lead byte whose trail makes no character is one '?', and the trail is read again.
	return in_left ? 1 : 0;
}

size_t text_decoder_flush(text_decoder &, uint32_t *, size_t)
{
	return 0;   // no character is held back between calls
}

bool text_decoder_reads_utf8(const text_decoder &decoder)
{
	return decoder.code_page == CP_UTF8;
}

void text_decoder_close(text_decoder *decoder)
{
	delete decoder;
}
