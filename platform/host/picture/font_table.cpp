/*
 * Finds each code's character by binary search in the glyph table, which must therefore ascend by
 * character.
 */
#include "font_table.h"

#include <string.h>

#include <algorithm>

int font_from_glyphs(const font_glyph *glyphs, size_t count, const uint32_t *unicode, vga_font &font)
{
	int missing = 0;
	const font_glyph *end = glyphs + count;
	// Code 0 is left out of the search, so it never counts as missing.
	memset(font.glyphs[0], 0, FONT_HEIGHT);
	for (int code = 1; code < 256; code++) {
		const font_glyph *found = std::lower_bound(
			glyphs, end, unicode[code], [](const font_glyph &g, uint32_t c) { return g.character < c; });
		if (found != end && found->character == unicode[code]) {
			memcpy(font.glyphs[code], found->lines, FONT_HEIGHT);
		} else {
			memset(font.glyphs[code], 0, FONT_HEIGHT);
			missing++;
		}
	}
	return missing;
}
