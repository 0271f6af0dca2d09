// The browser build's C library has no transliteration, and marks what a code
// page lacks with '*'. Text documents ask iconv for two conversions, and the
// page brings its own converter for both, with glibc's results: UTF-8 into
// characters (wchar_t, UCS-4 in the machine's order), and characters into a
// code page by transliteration, asked only for what the code page's own table
// lacks. That gives the commonest typographic marks as glibc does and fails
// on the rest, which the text then shows as '?'. A byte that starts no
// character fails with EILSEQ, a character cut off at the end with EINVAL, as
// iconv(3) says.
#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>

#include "code_page.h"
#include "utf8.h"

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

enum conversion { DECODE_UTF8, TRANSLITERATE };

// The two converters: a real iconv_t is a pointer, so each stands for one.
conversion decoder = DECODE_UTF8, transliterator = TRANSLITERATE;

bool names_utf8(const char *name)
{
	return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

bool names_characters(const char *name)
{
	return strcasecmp(name, "WCHAR_T") == 0;
}

// A code page's iconv name, with or without //TRANSLIT.
bool names_code_page(const char *name)
{
	for (size_t i = 0; i < code_page_count; i++) {
		size_t length = strlen(code_pages[i].iconv_name);
		if (strncasecmp(name, code_pages[i].iconv_name, length) == 0 &&
		    (name[length] == 0 || strcasecmp(name + length, "//TRANSLIT") == 0))
			return true;
	}
	return false;
}

size_t decode(char **in, size_t *in_left, char **out, size_t *out_left)
{
	while (*in_left > 0) {
		uint32_t code_point;
		size_t taken = 0;
		utf8_result result = utf8_decode((const uint8_t *)*in, *in_left, code_point, taken);
		if (result != UTF8_CHARACTER) {
			errno = result == UTF8_INCOMPLETE ? EINVAL : EILSEQ;
			return (size_t)-1;
		}
		if (*out_left < sizeof code_point) {
			errno = E2BIG;
			return (size_t)-1;
		}
		memcpy(*out, &code_point, sizeof code_point);
		*out += sizeof code_point;
		*out_left -= sizeof code_point;
		*in += taken;
		*in_left -= taken;
	}
	return 0;
}

size_t transliterate(char **in, size_t *in_left, char **out, size_t *out_left)
{
	size_t irreversible = 0;
	while (*in_left >= sizeof(uint32_t)) {
		uint32_t code_point;
		memcpy(&code_point, *in, sizeof code_point);
		const char *text = nullptr;
		char ascii[2] = {(char)code_point, 0};
		if (code_point < 0x80) {
			text = ascii;
		} else {
			for (const transliteration &t : transliterations) {
				if (t.code_point == code_point)
					text = t.text;
			}
			irreversible++;
		}
		if (!text) {
			errno = EILSEQ;
			return (size_t)-1;
		}
		size_t length = code_point == 0 ? 1 : strlen(text);
		if (length > *out_left) {
			errno = E2BIG;
			return (size_t)-1;
		}
		memcpy(*out, text, length);
		*out += length;
		*out_left -= length;
		*in += sizeof code_point;
		*in_left -= sizeof code_point;
	}
	if (*in_left > 0) {
		errno = EINVAL;
		return (size_t)-1;
	}
	return irreversible;
}

}

extern "C" {

iconv_t iconv_open(const char *to, const char *from)
{
	if (names_characters(to) && names_utf8(from))
		return (iconv_t)&decoder;
	if (names_code_page(to) && names_characters(from))
		return (iconv_t)&transliterator;
	errno = EINVAL;
	return (iconv_t)-1;
}

size_t iconv(iconv_t converter, char **in, size_t *in_left, char **out, size_t *out_left)
{
	// Flushing holds nothing back: no state is kept between characters.
	if (!in || !*in)
		return 0;
	if (*(conversion *)converter == DECODE_UTF8)
		return decode(in, in_left, out, out_left);
	return transliterate(in, in_left, out, out_left);
}

int iconv_close(iconv_t)
{
	return 0;
}
}
