/*
 * Turns a name into one shell word. quote_name first walks the name with printable_length to see
 * whether it can stand as is; if not, a second walk builds the word from single-quoted runs, with
 * quote marks and escaped bytes between them. in_quotes tells whether such a run is open at the
 * end of quoted.
 */
#include "quote.h"

#include <stdint.h>
#include <string.h>

namespace {

// Bytes of a UTF-8 character starting at text[at] that is printable (no C0 or
// C1 control, no DEL), or 0 when what stands there is no such character.
size_t printable_length(const std::string &text, size_t at)
{
	uint8_t first = (uint8_t)text[at];
	if (first < 0x80)
		return first >= 0x20 && first != 0x7F ? 1 : 0;
	size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
	if (length == 0 || at + length > text.size())
		return 0;
	// The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 << 6 | 0x29, which is 0xE9.
	uint32_t code = first & (0x7F >> length);
	for (size_t i = 1; i < length; i++) {
		uint8_t next = (uint8_t)text[at + i];
		if ((next & 0xC0) != 0x80)
			return 0;
		code = code << 6 | (next & 0x3F);
	}
	bool shortest = (length == 2 && code >= 0x80) || (length == 3 && code >= 0x800) ||
			(length == 4 && code >= 0x10000 && code <= 0x10FFFF);
	bool surrogate = code >= 0xD800 && code <= 0xDFFF;
	bool c1_control = code >= 0x80 && code <= 0x9F;
	return shortest && !surrogate && !c1_control ? length : 0;
}

// True for an ASCII character that means nothing to a shell.
bool is_plain(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
	       (c && strchr("+,-./:=@_%^", c));
}

// The byte as $'...' writes it.
std::string escaped(uint8_t byte)
{
	static const char named[] = "\a\b\t\n\v\f\r";
	static const char letters[] = "abtnvfr";
	// strchr would match the terminating null for byte 0, so that byte goes to the octal form.
	const char *at = byte ? strchr(named, byte) : nullptr;
	if (at)
		return std::string("\\") + letters[at - named];
	char octal[5] = {'\\', (char)('0' + (byte >> 6)), (char)('0' + (byte >> 3 & 7)), (char)('0' + (byte & 7)), 0};
	return octal;
}

}   // namespace

std::string quote_name(const std::string &name)
{
	// An empty name is not plain and comes out as '', still one word.
	bool plain = !name.empty();
	for (size_t at = 0; plain && at < name.size();) {
		size_t length = printable_length(name, at);
		if (length == 0 || (length == 1 && !is_plain(name[at])))
			plain = false;
		at += length ? length : 1;
	}
	if (plain)
		return name;

	std::string quoted = "'";
	bool in_quotes = true;
	for (size_t at = 0; at < name.size();) {
		size_t length = printable_length(name, at);
		if (length == 0) {
			quoted += in_quotes ? "'$'" : "$'";
			quoted += escaped((uint8_t)name[at]);
			quoted += "'";
			in_quotes = false;
			at++;
			continue;
		}
		// Single quotes cannot hold a quote mark, so it stands escaped between runs: it's becomes
		// 'it'\''s'.
		if (name[at] == '\'') {
			quoted += in_quotes ? "'\\'" : "\\'";
			in_quotes = false;
		} else {
			if (!in_quotes)
				quoted += "'";
			in_quotes = true;
			quoted.append(name, at, length);
		}
		at += length;
	}
	if (in_quotes)
		quoted += "'";
	return quoted;
}
