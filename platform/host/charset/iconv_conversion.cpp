// The decoder on Linux: UTF-8 (and ASCII, which UTF-8 reads the same) by the
// decoder every target shares, any other character set by glibc's iconv.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "conversion.h"
#include "utf8_decoder.h"

// The characters are decoded to glibc's own form of them, UCS-4 in the machine's
// order, which its converters reach in one step (UTF-32LE takes two, and a
// two-step conversion into a small buffer redoes its first step at every call).
#define CHARACTERS "WCHAR_T"

struct text_decoder {
	iconv_t converter;   // (iconv_t)-1 for UTF-8, read by the shared decoder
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

bool is_utf8(const char *name)
{
	return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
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
	if (is_utf8(name) || strcasecmp(name, "ASCII") == 0 || strcasecmp(name, "US-ASCII") == 0 ||
	    strcmp(name, "ANSI_X3.4-1968") == 0)
		return new text_decoder{(iconv_t)-1};
	iconv_t converter = open_converter(CHARACTERS, name);
	if (converter == (iconv_t)-1)
		return nullptr;
	return new text_decoder{converter};
}

decode_stop text_decoder_decode(text_decoder &decoder, const uint8_t *&in, size_t &in_left, uint32_t *&out,
				size_t &out_left)
{
	if (decoder.converter == (iconv_t)-1)
		return utf8_text_decode(in, in_left, out, out_left);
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

size_t text_decoder_malformed(const text_decoder &decoder, const uint8_t *in, size_t in_left)
{
	if (decoder.converter == (iconv_t)-1)
		return utf8_malformed_length(in, in_left);
	return in_left ? 1 : 0;
}

size_t text_decoder_flush(text_decoder &decoder, uint32_t *out, size_t out_left)
{
	if (decoder.converter == (iconv_t)-1)
		return 0;   // UTF-8 holds nothing back between characters
	char *out_bytes = (char *)out;
	size_t out_bytes_left = out_left * sizeof *out;
	iconv(decoder.converter, nullptr, nullptr, &out_bytes, &out_bytes_left);
	return (size_t)(out_bytes - (char *)out) / sizeof *out;
}

bool text_decoder_reads_utf8(const text_decoder &decoder)
{
	return decoder.converter == (iconv_t)-1;
}

void text_decoder_close(text_decoder *decoder)
{
	if (!decoder)
		return;
	if (decoder->converter != (iconv_t)-1)
		iconv_close(decoder->converter);
	delete decoder;
}
