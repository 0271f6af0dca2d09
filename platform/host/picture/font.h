// The 8x16 font of the VGA text screen, in the order of a code page (437 unless
// another is named), built from the bytes of a console font (PSF 1 or PSF 2)
// through its own Unicode table. Reading font files is font_files.h's.
#ifndef QUORLA_HOST_FONT_H
#define QUORLA_HOST_FONT_H

#include <stdint.h>
#include <stddef.h>

#include "cp437.h"
#include "vga.h"

#define FONT_HEIGHT VGA_ROW_SCANS

struct vga_font {
	// Glyph line l of character code c is glyphs[c][l]; bit 7 is the leftmost dot.
	uint8_t glyphs[256][FONT_HEIGHT];
};

// Builds the font from the bytes of a PSF file, each code drawn as the glyph its
// character has in unicode (code page 437's by default); on failure false, with
// the reason in error. Of the font's Unicode table only the characters of the
// 256 codes are kept, and a table of more than 65,536 entries, or of more than
// 256 for one glyph, is refused: no console font comes near either.
bool font_from_psf(const uint8_t *bytes, size_t size, vga_font &font, char *error, size_t error_size,
		   const uint32_t *unicode = cp437_unicode);

#endif
