// The browser build's C library converts into code page 437 without the
// transliteration the Linux program gets from glibc, and marks what it lacks
// with '*'. The page brings its own converter for the one conversion text
// documents ask for, UTF-8 into code page 437 (with or without //TRANSLIT),
// with glibc's results: the code page's characters as their codes (0x00 to
// 0x7F as themselves), the commonest typographic marks transliterated, and '?'
// for the rest; a byte that starts no character fails with EILSEQ, a character
// cut off at the end with EINVAL, as iconv(3) says.
#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>

#include "cp437.h"
#include "utf8.h"

namespace {

struct transliteration {
	uint32_t code_point;
	const char *text;
};

// What glibc's transliteration gives for marks that code page 437 lacks, and that plain text often has.
const transliteration transliterations[] = {
	{0x2018, "'"}, {0x2019, "'"}, {0x201A, ","}, {0x201B, "'"}, {0x201C, "\""}, {0x201D, "\""},
	{0x201E, ",,"}, {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "--"},
	{0x2026, "..."}, {0x20AC, "EUR"}, {0x2022, "o"}, {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x2122, "(TM)"},
	{0x00D7, "x"}, {0x2039, "<"}, {0x203A, ">"},
};

// The converter's one state: a real iconv_t is a pointer, so this stands for it.
int converter;

bool names_utf8(const char *name)
{
	return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

bool names_cp437(const char *name)
{
	return strcasecmp(name, "CP437") == 0 || strcasecmp(name, "CP437//TRANSLIT") == 0 ||
	       strcasecmp(name, "IBM437") == 0 || strcasecmp(name, "IBM437//TRANSLIT") == 0;
}

// The code page 437 bytes of one code point, into out; their count.
size_t encode(uint32_t code_point, char out[4])
{
	if (code_point < 0x80) {
		out[0] = (char)code_point;
		return 1;
	}
	// Codes below 0x80 are the ASCII characters and controls here, never the glyphs drawn for them.
	int code = cp437_code(code_point);
	if (code >= 0x80) {
		out[0] = (char)code;
		return 1;
	}
	for (const transliteration &t : transliterations) {
		if (t.code_point == code_point) {
			size_t length = strlen(t.text);
			memcpy(out, t.text, length);
			return length;
		}
	}
	out[0] = '?';
	return 1;
}

}

extern "C" {

iconv_t iconv_open(const char *to, const char *from)
{
	if (!names_cp437(to) || !names_utf8(from)) {
		errno = EINVAL;
		return (iconv_t)-1;
	}
	return (iconv_t)&converter;
}

size_t iconv(iconv_t, char **in, size_t *in_left, char **out, size_t *out_left)
{
	// Flushing holds nothing back: no state is kept between characters.
	if (!in || !*in)
		return 0;
	size_t irreversible = 0;
	while (*in_left > 0) {
		uint32_t code_point;
		size_t taken = 0;
		utf8_result result = utf8_decode((const uint8_t *)*in, *in_left, code_point, taken);
		if (result != UTF8_CHARACTER) {
			errno = result == UTF8_INCOMPLETE ? EINVAL : EILSEQ;
			return (size_t)-1;
		}
		char bytes[4];
		size_t count = encode(code_point, bytes);
		if (count > *out_left) {
			errno = E2BIG;
			return (size_t)-1;
		}
		if (code_point >= 0x80 && (count > 1 || bytes[0] == '?'))
			irreversible++;
		memcpy(*out, bytes, count);
		*out += count;
		*out_left -= count;
		*in += taken;
		*in_left -= taken;
	}
	return irreversible;
}

int iconv_close(iconv_t)
{
	return 0;
}

}
