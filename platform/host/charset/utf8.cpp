/*
 * Decodes one character by its lead byte, which fixes the length and the second byte's range;
 * code_point and taken are set only for UTF8_CHARACTER.
 */
#include "utf8.h"

utf8_result utf8_decode(const uint8_t *bytes, size_t length, uint32_t &code_point, size_t &taken)
{
	uint8_t lead = bytes[0];
	if (lead < 0x80) {
		code_point = lead;
		taken = 1;
		return UTF8_CHARACTER;
	}
	size_t size = lead >= 0xC2 && lead <= 0xDF   ? 2
		      : lead >= 0xE0 && lead <= 0xEF ? 3
		      : lead >= 0xF0 && lead <= 0xF4 ? 4
						     : 0;
	if (size == 0)
		return UTF8_INVALID;
	// The second byte's range shuts out overlong forms, surrogates and code points past U+10FFFF.
	uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
	uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
	// For size 3 the mask is 0x0F: E2 82 AC goes 0x2, 0x82, 0x20AC.
	uint32_t code = lead & (0x7F >> size);
	for (size_t i = 1; i < size; i++) {
		// Reached only when every earlier byte fitted, so a bad byte before the cut gives
		// UTF8_INVALID instead.
		if (i == length)
			return UTF8_INCOMPLETE;
		uint8_t next = bytes[i];
		if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
			return UTF8_INVALID;
		code = code << 6 | (next & 0x3F);
	}
	code_point = code;
	taken = size;
	return UTF8_CHARACTER;
}
