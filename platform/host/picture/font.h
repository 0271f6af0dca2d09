// The 8x16 font of the VGA text screen, in the order of a code page (437 unless
// another is named), read from console font files (PSF 1 or PSF 2,
// gzip-compressed or plain) through each font's own Unicode table.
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

// Reads a PSF file, gzip-compressed or plain, as font_from_psf builds it; only a
// regular file is read, and only as far as the end of its table. On failure
// false, with the reason, led by the file's quoted name, in error.
bool font_load(const char *path, vga_font &font, char *error, size_t error_size,
	       const uint32_t *unicode = cp437_unicode);

// Loads the first usable 8x16 font of the system's console fonts; false when there is none.
// This and font_build_system list the font directories once a run and read each
// font at most once, however often they are called.
bool font_load_system(vga_font &font);

// Builds the font of another code page from the system's console fonts: each
// code drawn as the glyph of its character in unicode from the first font that
// has one, the VGA's own first, and from Unifont's glyphs where no console font
// has one. Gives the count of codes no font has a glyph for, which are left empty.
int font_build_system(const uint32_t *unicode, vga_font &font);

#endif
