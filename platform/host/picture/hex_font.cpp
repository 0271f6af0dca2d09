/*
 * Reads the hex file a line at a time and fills the codes still marked in wanted, stopping once
 * none is left. Each line's code point is compared with the whole code page, and its digits are
 * decoded only when a marked code needs them.
 */
#include "hex_font.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

// The 16 lines of an 8x16 glyph from its 32 hex digits; false when they are not that.
bool parse_glyph(const char *digits, uint8_t lines[FONT_HEIGHT])
{
	for (int line = 0; line < FONT_HEIGHT; line++) {
		// The second digit is read only when the first is valid, so a short line stops at its
		// terminator.
		int high = hex_digit(digits[2 * line]), low = high < 0 ? -1 : hex_digit(digits[2 * line + 1]);
		if (low < 0)
			return false;
		lines[line] = (uint8_t)(high << 4 | low);
	}
	// Anything past the 32 digits but the line's end makes it a wide glyph.
	char after = digits[2 * FONT_HEIGHT];
	return after == '\0' || after == '\n' || after == '\r';
}

}   // namespace

bool hex_font_fill(const char *path, const uint32_t *unicode, bool wanted[256], vga_font &font)
{
	FILE *file = fopen(path, "re");
	if (!file)
		return false;
	int left = 0;
	for (int code = 0; code < 256; code++)
		left += wanted[code];
	char *line = nullptr;
	size_t room = 0;
	while (left > 0 && getline(&line, &room, file) > 0) {
		char *end;
		unsigned long code_point = strtoul(line, &end, 16);
		if (end == line || *end != ':')
			continue;
		uint8_t lines[FONT_HEIGHT];
		bool parsed = false, tried = false;
		// The loop goes on after a match: a character that several codes share fills them all from
		// one parse.
		for (int code = 0; code < 256; code++) {
			if (!wanted[code] || unicode[code] != code_point)
				continue;
			if (!tried) {
				tried = true;
				parsed = parse_glyph(end + 1, lines);
			}
			if (parsed) {
				memcpy(font.glyphs[code], lines, FONT_HEIGHT);
				wanted[code] = false;
				left--;
			}
		}
	}
	free(line);
	fclose(file);
	return true;
}
