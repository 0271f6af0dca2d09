// The title in another character set, through iconv: for a window system
// that takes names in the locale's encoding (X), so built where iconv is.
#include <iconv.h>
#include <stdint.h>

#include "title.h"

#define DASH "\xE2\x80\x94"

// Bytes of the UTF-8 character that starts with this byte (1 for a byte that starts none).
static size_t character_length(uint8_t first)
{
	return first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
}

std::string title_in_charset(const std::string &title, const char *charset)
{
	iconv_t convert = iconv_open(charset, "UTF-8");
	std::string out;
	for (size_t at = 0; at < title.size();) {
		size_t length = character_length((uint8_t)title[at]);
		if (at + length > title.size())
			length = title.size() - at;
		char converted[16];
		size_t converted_length = 0;
		if (convert != (iconv_t)-1) {
			char *in = (char *)title.data() + at, *to = converted;
			size_t in_left = length, to_left = sizeof converted;
			iconv(convert, nullptr, nullptr, nullptr, nullptr);
			if (iconv(convert, &in, &in_left, &to, &to_left) != (size_t)-1 && in_left == 0 &&
			    iconv(convert, nullptr, nullptr, &to, &to_left) != (size_t)-1)
				converted_length = sizeof converted - to_left;
		} else if ((uint8_t)title[at] < 0x80) {
			// With no converter at all, ASCII is what every character set has.
			converted[0] = title[at];
			converted_length = 1;
		}
		if (converted_length > 0)
			out.append(converted, converted_length);
		else
			out += title.compare(at, length, DASH) == 0 ? '-' : '?';
		at += length;
	}
	if (convert != (iconv_t)-1)
		iconv_close(convert);
	return out;
}
