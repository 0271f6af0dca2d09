#include "web_font.h"

#include <stdio.h>

const vga_font &web_font(const code_page &page)
{
	static vga_font font;
	static const code_page *built_for;
	if (built_for != &page) {
		char error[160];
		// The bytes were checked when they were built in; a font that fails here leaves the glyphs blank.
		if (!font_from_psf(web_font_psf, web_font_psf_size, font, error, sizeof error, page.unicode))
			fprintf(stderr, "quorla: the built-in font: %s\n", error);
		built_for = &page;
	}
	return font;
}
