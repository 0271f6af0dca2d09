/*
 * Walks the block character by character through utf8_decode, gathering two signs of text until
 * something disqualifies it.
 */
#include "plain_text.h"

#include "utf8.h"

bool utf8_plain_text(const uint8_t *bytes, size_t size, bool complete)
{
	bool past_ascii = false, bare_lf = false;
	for (size_t at = 0; at < size;) {
		uint32_t code_point;
		size_t taken;
		utf8_result result = utf8_decode(bytes + at, size - at, code_point, taken);
		if (result == UTF8_INCOMPLETE && !complete)
			break;
		if (result != UTF8_CHARACTER || code_point == 0)
			return false;
		past_ascii |= code_point >= 0x80;
		bare_lf |= code_point == '\n' && (at == 0 || bytes[at - 1] != '\r');
		at += taken;
	}
	// An empty block, or ASCII whose every LF follows a CR, gives false.
	return past_ascii || bare_lf;
}
