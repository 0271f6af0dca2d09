#include "utf8_decoder.h"

#include "utf8.h"

decode_stop utf8_text_decode(const uint8_t *&in, size_t &in_left, uint32_t *&out, size_t &out_left)
{
	while (in_left > 0) {
		uint32_t code_point;
		size_t taken = 0;
		utf8_result result = utf8_decode(in, in_left, code_point, taken);
		if (result != UTF8_CHARACTER)
			return result == UTF8_INCOMPLETE ? DECODE_INCOMPLETE : DECODE_INVALID;
		if (out_left == 0)
			return DECODE_FULL;
		*out++ = code_point;
		out_left--;
		in += taken;
		in_left -= taken;
	}
	return DECODE_ALL;
}

size_t utf8_malformed_length(const uint8_t *in, size_t in_left)
{
	if (in_left == 0)
		return 0;
	// The bytes before the first that cannot continue a well-formed character:
	// decoding the start cut shorter and shorter finds where it stops being one.
	size_t length = 1;
	while (length < in_left && length < 4) {
		uint32_t code_point;
		size_t taken;
		if (utf8_decode(in, length + 1, code_point, taken) != UTF8_INCOMPLETE)
			break;
		length++;
	}
	return length;
}
