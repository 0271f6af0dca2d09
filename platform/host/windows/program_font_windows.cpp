// The font on Windows, where no console font files are: every code page's
// glyphs are built into the program, drawn as the Linux program draws them.
#include "font_table.h"
#include "program_font.h"

bool program_font_for(const code_page &page, vga_font &font)
{
	return font_from_glyphs(builtin_glyphs, builtin_glyph_count, page.unicode, font) == 0;
}

std::string program_font_missing(const code_page &)
{
	return "set PC_FONT to an 8x16 PSF console font";
}
