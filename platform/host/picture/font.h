// The 8x16 font of the VGA text screen, in code page 437 order, read from a
// console font file (PSF 1 or PSF 2, gzip-compressed or plain) through the
// font's own Unicode table.
#ifndef QUORLA_HOST_FONT_H
#define QUORLA_HOST_FONT_H

#include <stdint.h>
#include <stddef.h>

#include "vga.h"

#define FONT_HEIGHT VGA_ROW_SCANS

struct vga_font {
	// Glyph line l of character code c is glyphs[c][l]; bit 7 is the leftmost dot.
	uint8_t glyphs[256][FONT_HEIGHT];
};

// Builds the font from the bytes of a PSF file; on failure false, with the reason in error.
bool font_from_psf(const uint8_t *bytes, size_t size, vga_font &font, char *error, size_t error_size);

// Reads a PSF file, gzip-compressed or plain; on failure false, with the reason in error.
bool font_load(const char *path, vga_font &font, char *error, size_t error_size);

// Loads the first usable 8x16 font of the system's console fonts; false when there is none.
bool font_load_system(vga_font &font);

#endif
