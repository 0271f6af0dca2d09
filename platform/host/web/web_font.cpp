#include "web_font.h"

#include <emscripten.h>

#include "cp437.h"
#include "font_table.h"

const vga_font &web_font(const code_page &page)
{
	static vga_font font;
	static const code_page *built_for;
	if (built_for != &page) {
		font_from_glyphs(builtin_glyphs, builtin_glyph_count, page.unicode, font);
		built_for = &page;
	}
	return font;
}

extern "C" {

// The 16 lines of the glyph code draws in code page 437, for the page's icon.
EMSCRIPTEN_KEEPALIVE const uint8_t *web_glyph(int code)
{
	static vga_font font;
	static bool built;
	if (!built)
		font_from_glyphs(builtin_glyphs, builtin_glyph_count, cp437_unicode, font);
	built = true;
	return font.glyphs[code & 0xFF];
}
}
