// The PC's character set, code page 437, as Unicode: what each of the 256
// character codes draws, the graphic glyphs of 0x00 to 0x1F and 0x7F included.
#ifndef QUORLA_CHARSET_CP437_H
#define QUORLA_CHARSET_CP437_H

#include <stdint.h>

// Unicode code point of each character code; code 0 draws empty, so it is a space.
extern const uint32_t *const cp437_unicode;

// The character code that draws this code point, over all 256 codes (a space is
// 0x20, not the empty 0x00); -1 when code page 437 has none.
int cp437_code(uint32_t code_point);

#endif
