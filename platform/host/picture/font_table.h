// A font built into a program: glyphs keyed by character, from which the font
// of any code page is built when it comes into force. The table is written at
// build time from the system's console fonts (font_glyphs_of_code_pages), so a
// program that reads no font file draws each code page as the Linux program does.
#ifndef QUORLA_HOST_FONT_TABLE_H
#define QUORLA_HOST_FONT_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include "font.h"

// The lines of the glyph a character is drawn with; bit 7 is the leftmost dot.
struct font_glyph {
	uint32_t character;
	uint8_t lines[FONT_HEIGHT];
};

// Builds the font of a code page from glyphs in character order: each code drawn
// as its character's glyph, code 0 and a character without one blank. Gives the
// count of codes without one.
int font_from_glyphs(const font_glyph *glyphs, size_t count, const uint32_t *unicode, vga_font &font);

// The glyphs built into a program that links the table written for it
// (write_font_glyphs): every code page's characters.
extern const font_glyph builtin_glyphs[];
extern const size_t builtin_glyph_count;

#endif
