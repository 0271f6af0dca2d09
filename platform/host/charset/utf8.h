// UTF-8, the one decoder of it: font tables, terminal keys and window text all come through here.
#ifndef QUORLA_CHARSET_UTF8_H
#define QUORLA_CHARSET_UTF8_H

#include <stddef.h>
#include <stdint.h>

enum utf8_result {
	UTF8_CHARACTER,    // a whole character: its code point and its length in bytes
	UTF8_INVALID,      // the first byte does not start a well-formed character
	UTF8_INCOMPLETE,   // the bytes stop inside a character that may still be completed
};

// Decodes the character at the front of length bytes (length at least 1). Overlong
// forms, surrogates and code points past U+10FFFF are not well-formed.
utf8_result utf8_decode(const uint8_t *bytes, size_t length, uint32_t &code_point, size_t &taken);

#endif
