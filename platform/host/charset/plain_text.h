// The look at a file's first block that tells text to be converted from
// bytes to be served as stored.
#ifndef QUORLA_CHARSET_PLAIN_TEXT_H
#define QUORLA_CHARSET_PLAIN_TEXT_H

#include <stddef.h>
#include <stdint.h>

// True when the first block of a file is plainly text in UTF-8: valid UTF-8 (a
// character cut off at its end counts, unless complete), no NUL byte, and either
// a character past ASCII or a line that ends in LF without CR.
bool utf8_plain_text(const uint8_t *bytes, size_t size, bool complete);

#endif
