// A PSF console font as read from its bytes, shared by the font built from
// bytes (font.cpp) and the fonts read from the system's files (font_files.cpp):
// where its glyphs are and the characters its table gives them.
#ifndef QUORLA_HOST_PSF_FONT_H
#define QUORLA_HOST_PSF_FONT_H

#include <stddef.h>
#include <stdint.h>

#include <utility>
#include <vector>

// A glyph's place in the file and the code points the font's table gives it.
struct parsed_font {
	const uint8_t *glyph_data;
	uint32_t glyph_count;
	bool has_table;
	std::vector<std::pair<uint32_t, uint32_t>> table;   // (code point, glyph), in file order
};

// Writes the reason into error and gives false, for the font readers' failures.
bool font_fail(char *error, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Reads a PSF file's glyphs and table; on failure false, with the reason in error.
bool parse_font(const uint8_t *bytes, size_t size, parsed_font &parsed, char *error, size_t error_size);

// The font's table in code point order, where the first glyph given a code point is the one drawn.
void sort_table(parsed_font &parsed);

// The glyph the font draws for a code point; -1 when it has none.
int glyph_for(const parsed_font &parsed, uint32_t code_point);

// Copies a glyph's lines; glyph -1 is blank.
void copy_glyph(const parsed_font &parsed, int glyph, uint8_t *lines);

#endif
