// Prints the dots a row of text should show in a code page, as the system's
// fonts draw it: 16 lines of '1' (a dot of the character) and '0', nine dots a
// cell. Usage: glyph_rows CODE-PAGE FILE (the codes of FILE's first line).
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "code_page.h"
#include "font_files.h"

int main(int argc, char **argv)
{
	const code_page *page = argc == 3 ? code_page_find((unsigned)atoi(argv[1])) : nullptr;
	FILE *file = page ? fopen(argv[2], "rb") : nullptr;
	if (!file) {
		fprintf(stderr, "usage: glyph_rows CODE-PAGE FILE\n");
		return 2;
	}
	std::string codes;
	int byte;
	while ((byte = fgetc(file)) != EOF && byte != '\r' && byte != '\n')
		codes += (char)byte;
	fclose(file);
	vga_font font;
	if (!font_for_code_page(*page, font)) {
		fprintf(stderr, "glyph_rows: no font for code page %u\n", page->number);
		return 1;
	}
	for (int line = 0; line < FONT_HEIGHT; line++) {
		for (unsigned char code : codes) {
			uint8_t bits = font.glyphs[code][line];
			for (int dot = 7; dot >= 0; dot--)
				putchar(bits >> dot & 1 ? '1' : '0');
			// Line graphics reach into the ninth dot, as the VGA draws them.
			putchar(code >= 0xC0 && code <= 0xDF && (bits & 1) ? '1' : '0');
		}
		putchar('\n');
	}
	return 0;
}
