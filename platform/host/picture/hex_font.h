// Glyphs from a font in GNU Unifont's hex form (one line a character, "0660:"
// and 32 hex digits for an 8x16 glyph, 64 for a 16x16 one), the system's last
// source for characters no console font draws, such as the Arabic-Indic digits.
#ifndef QUORLA_HOST_HEX_FONT_H
#define QUORLA_HOST_HEX_FONT_H

#include <stdint.h>

#include "font.h"

// Where Debian's unifont package puts its glyphs.
#define HEX_FONT_SYSTEM_PATH "/usr/share/unifont/unifont.hex"

// Draws each code of font that wanted marks with the 8x16 glyph the hex file at
// path has for its character in unicode, and unmarks it; a character the file
// has only 16 dots wide stays marked. False when the file cannot be read.
bool hex_font_fill(const char *path, const uint32_t *unicode, bool wanted[256], vga_font &font);

#endif
