// The conversion by glibc's iconv: any character set it reads, decoded to its
// own form of characters, and its transliteration into the code page for what
// the code page's table lacks, with the locale's rules.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "conversion.h"
#include "transliteration.h"

// The characters are decoded to glibc's own form of them, UCS-4 in the machine's
// order, which its converters reach in one step (UTF-32LE takes two, and a
// two-step conversion into a small buffer redoes its first step at every call).
#define CHARACTERS "WCHAR_T"

struct text_decoder {
	iconv_t converter;
	bool utf8;   // its character set is UTF-8
};

struct transliterator {
	iconv_t converter;
};

namespace {

// The character set of the locale; ASCII, the C locale's, is taken as UTF-8,
// which reads every ASCII text the same and the UTF-8 of today's files too.
const char *locale_charset()
{
	const char *codeset = nl_langinfo(CODESET);
	if (!codeset || !*codeset || strcmp(codeset, "ANSI_X3.4-1968") == 0 || strcasecmp(codeset, "ASCII") == 0 ||
	    strcasecmp(codeset, "US-ASCII") == 0)
		return "UTF-8";
	return codeset;
}

// Opens a converter; on failure errno names the cause. iconv says EINVAL, "no such
// conversion", also when it could not open its module for want of a descriptor.
iconv_t open_converter(const char *to, const char *from)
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

}

text_decoder *text_decoder_open(const char *charset)
{
	const char *name = charset && *charset ? charset : locale_charset();
	iconv_t converter = open_converter(CHARACTERS, name);
	if (converter == (iconv_t)-1)
		return nullptr;
	return new text_decoder{converter, strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0};
}

decode_stop text_decoder_decode(text_decoder &decoder, const uint8_t *&in, size_t &in_left, uint32_t *&out,
				size_t &out_left)
{
	char *in_bytes = (char *)in, *out_bytes = (char *)out;
	size_t out_bytes_left = out_left * sizeof *out;
	size_t done = iconv(decoder.converter, &in_bytes, &in_left, &out_bytes, &out_bytes_left);
	int cause = errno;
	in = (const uint8_t *)in_bytes;
	out = (uint32_t *)out_bytes;
	out_left = out_bytes_left / sizeof *out;
	if (done != (size_t)-1)
		return DECODE_ALL;
	return cause == E2BIG ? DECODE_FULL : cause == EILSEQ ? DECODE_INVALID : DECODE_INCOMPLETE;
}

size_t text_decoder_flush(text_decoder &decoder, uint32_t *out, size_t out_left)
{
	char *out_bytes = (char *)out;
	size_t out_bytes_left = out_left * sizeof *out;
	iconv(decoder.converter, nullptr, nullptr, &out_bytes, &out_bytes_left);
	return (size_t)(out_bytes - (char *)out) / sizeof *out;
}

bool text_decoder_reads_utf8(const text_decoder &decoder)
{
	return decoder.utf8;
}

void text_decoder_close(text_decoder *decoder)
{
	if (!decoder)
		return;
	iconv_close(decoder->converter);
	delete decoder;
}

transliterator *transliterator_open(const code_page &page)
{
	std::string target = std::string(page.iconv_name) + "//TRANSLIT";
	iconv_t converter = open_converter(target.c_str(), CHARACTERS);
	if (converter == (iconv_t)-1)
		return nullptr;
	return new transliterator{converter};
}

bool transliterate(transliterator &converter, uint32_t character, uint8_t *bytes, size_t max, size_t &length)
{
	uint32_t in_characters[1] = {character};
	char *in = (char *)in_characters, *out = (char *)bytes;
	size_t in_left = sizeof in_characters, out_left = max;
	size_t done = iconv(converter.converter, &in, &in_left, &out, &out_left);
	iconv(converter.converter, nullptr, nullptr, &out, &out_left);
	// Back to the initial state, so that one character's result never depends on the last.
	iconv(converter.converter, nullptr, nullptr, nullptr, nullptr);
	length = (size_t)(out - (char *)bytes);
	return done != (size_t)-1 && in_left == 0;
}

void transliterator_close(transliterator *converter)
{
	if (!converter)
		return;
	iconv_close(converter->converter);
	delete converter;
}
