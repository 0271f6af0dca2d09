// The fonts of the system's console font files (PSF 1 or PSF 2, gzip-compressed
// or plain): the VGA's own font, and the font of any code page built from the
// glyphs of several; with a named file's (font_file.h). A library of its own
// (font_files), since a program with its font built in looks for no system font.
#ifndef QUORLA_HOST_FONT_FILES_H
#define QUORLA_HOST_FONT_FILES_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "code_page.h"
#include "font.h"
#include "font_file.h"
#include "font_table.h"

// Loads the first usable 8x16 font of the system's console fonts; false when there is none.
// This and font_build_system list the font directories once a run and read each
// font at most once, however often they are called.
bool font_load_system(vga_font &font);

// Builds the font of another code page from the system's console fonts: each
// code drawn as the glyph of its character in unicode from the first font that
// has one, the VGA's own first, and from Unifont's glyphs where no console font
// has one. Gives the count of codes no font has a glyph for, which are left empty.
int font_build_system(const uint32_t *unicode, vga_font &font);

// The font the system gives a code page when none is named: the VGA's own for
// 437, else the one font_build_system builds whole; false when there is none.
bool font_for_code_page(const code_page &page, vga_font &font);

// Every code page's glyphs as font_for_code_page draws them, keyed by character
// in character order, so that font_from_glyphs gives each page's font back. On
// failure (a page without a font, or two pages drawing one character
// differently) false, with the reason in error.
bool font_glyphs_of_code_pages(std::vector<font_glyph> &glyphs, char *error, size_t error_size);

#endif
