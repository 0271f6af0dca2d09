// Writes the C++ source of a built-in font (font_table.h's builtin_glyphs):
// every code page's glyphs from the system's console fonts, as the Linux
// program draws them, for a program that reads no font file.
// Usage: write_font_glyphs OUTPUT.cpp
#include <stdio.h>

#include <vector>

#include "font_files.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		fputs("usage: write_font_glyphs OUTPUT.cpp\n", stderr);
		return 2;
	}
	std::vector<font_glyph> glyphs;
	char error[200];
	if (!font_glyphs_of_code_pages(glyphs, error, sizeof error)) {
		fprintf(stderr, "write_font_glyphs: %s (install console-data and console-setup-linux)\n", error);
		return 1;
	}
	FILE *out = fopen(argv[1], "w");
	if (!out) {
		perror(argv[1]);
		return 1;
	}
	fputs("// Written by write_font_glyphs from the system's console fonts: every code page's glyphs.\n"
	      "#include \"font_table.h\"\n\nconst font_glyph builtin_glyphs[] = {\n",
	      out);
	for (const font_glyph &glyph : glyphs) {
		fprintf(out, "\t{0x%04X, {", glyph.character);
		for (int line = 0; line < FONT_HEIGHT; line++)
			fprintf(out, "%s0x%02X", line ? "," : "", glyph.lines[line]);
		fputs("}},\n", out);
	}
	fprintf(out, "};\nconst size_t builtin_glyph_count = %zu;\n", glyphs.size());
	if (fclose(out) != 0) {
		perror(argv[1]);
		return 1;
	}
	return 0;
}
