#include "web_font.h"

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
