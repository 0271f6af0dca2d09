// The decoder of UTF-8 text that every implementation of conversion.h reads
// UTF-8 with, so that each target reads the same characters, and the same
// malformed sequences, from the same bytes.
#ifndef QUORLA_CHARSET_UTF8_DECODER_H
#define QUORLA_CHARSET_UTF8_DECODER_H

#include <stddef.h>
#include <stdint.h>

#include "conversion.h"

// Decodes UTF-8 as text_decoder_decode does.
decode_stop utf8_text_decode(const uint8_t *&in, size_t &in_left, uint32_t *&out, size_t &out_left);

// The bytes one '?' stands for where the UTF-8 at in is malformed, as text_decoder_malformed counts them.
size_t utf8_malformed_length(const uint8_t *in, size_t in_left);

#endif
