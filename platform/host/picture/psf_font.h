// A PSF console font as read from its bytes, shared by the font built from
// bytes in memory (font.cpp) and the fonts read from the system's files
// (font_files.cpp): its glyphs and the characters its table gives them, read
// through bytes that either kind of source makes available as asked.
#ifndef QUORLA_HOST_PSF_FONT_H
#define QUORLA_HOST_PSF_FONT_H

#include <stddef.h>
#include <stdint.h>

#include <utility>
#include <vector>

#include "font.h"

// A glyph's lines and the code points the font's table gives it.
struct parsed_font {
	std::vector<uint8_t> glyph_data;   // glyph_count glyphs of FONT_HEIGHT lines
	uint32_t glyph_count = 0;
	bool has_table = false;
	// (code point, glyph) for the code points kept, by code point; of the glyphs given the
	// same code point, the first in the file comes first.
	std::vector<std::pair<uint32_t, uint32_t>> table;
};

// The bytes of a font, made available only as far as the parser asks.
class font_bytes {
public:
	virtual ~font_bytes() = default;
	// True when the first end bytes are there. Else false: where they could not
	// be read, with failure() saying why; else the font ends before.
	virtual bool reach(size_t end) = 0;
	// Every byte reached so far.
	virtual const uint8_t *data() const = 0;
	// Why the bytes could not be read; null when they could.
	virtual const char *failure() const = 0;
};

// Writes the reason into error and gives false, for the font readers' failures.
bool font_fail(char *error, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Reads a PSF font's glyphs and table, keeping of the table the code points of
// wanted (all when it is empty); on failure false, with the reason in error.
bool parse_font(font_bytes &bytes, const std::vector<uint32_t> &wanted, parsed_font &parsed, char *error,
		size_t error_size);

// The code points a font is read for: the 256 of a code page and the replacement character.
std::vector<uint32_t> wanted_for(const uint32_t *unicode);

// The glyph the font draws for a code point; -1 when it has none.
int glyph_for(const parsed_font &parsed, uint32_t code_point);

// Copies a glyph's lines; glyph -1 is blank.
void copy_glyph(const parsed_font &parsed, int glyph, uint8_t *lines);

// Draws each code as the glyph its character in unicode has in the parsed font;
// false, with the reason, where the font cannot stand for the code page.
bool font_from_parsed(const parsed_font &parsed, vga_font &font, char *error, size_t error_size,
		      const uint32_t *unicode);

#endif
