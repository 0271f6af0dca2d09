#include "title.h"

#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "quote.h"

#define DASH "\xE2\x80\x94"

std::string title_text(const run_status &status)
{
	std::string name = !status.document_name   ? "quorla.doc"
			   : status.document_named ? quote_name(status.document_name)
						   : status.document_name;
	char details[160];
	if (status.scroll_step == 0) {
		snprintf(details, sizeof details, "code page %u", status.page->number);
	} else {
		char how_far[64];
		if (status.size_known) {
			// An empty file has all of itself on screen from the start.
			uint64_t shown =
				status.bytes_shown < status.document_size ? status.bytes_shown : status.document_size;
			// The division rounds down, so 100% appears only once the whole document is shown:
			// 1999 of 2000 bytes gives 99.
			unsigned share = status.document_size ? (unsigned)(shown * 100 / status.document_size) : 100;
			snprintf(how_far, sizeof how_far, "%u%%", share);
		} else {
			snprintf(how_far, sizeof how_far, "%llu KiB read",
				 (unsigned long long)(status.bytes_read / 1024));
		}
		snprintf(details, sizeof details, "%s, %u scan line%s a frame%s, code page %u", how_far,
			 (unsigned)status.scroll_step, status.scroll_step == 1 ? "" : "s",
			 status.paused ? ", paused" : "", status.page->number);
	}
	return name + " (" + details + ") " DASH " quorla";
}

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
		// A sequence cut off by the title's end is clamped: a last byte 0xE2 claims 3 bytes, gets
		// 1, and iconv rejects it as incomplete.
		if (at + length > title.size())
			length = title.size() - at;
		char converted[16];
		size_t converted_length = 0;
		if (convert != (iconv_t)-1) {
			char *in = (char *)title.data() + at, *to = converted;
			size_t in_left = length, to_left = sizeof converted;
			// Each character is converted from the initial shift state, and the last of the three
			// calls writes any sequence that returns to it, so pieces in a stateful encoding can
			// be joined.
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
