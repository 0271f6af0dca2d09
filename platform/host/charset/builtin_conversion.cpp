// The decoder for the web page, which has no iconv: UTF-8, and
// ASCII, which UTF-8 reads the same; no other character set.
#include <errno.h>
#include <strings.h>

#include "conversion.h"
#include "utf8_decoder.h"

struct text_decoder {};

namespace {

// The character sets read here.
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
	return utf8_text_decode(in, in_left, out, out_left);
}

size_t text_decoder_malformed(const text_decoder &, const uint8_t *in, size_t in_left)
{
	return utf8_malformed_length(in, in_left);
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
