#include "picture.h"

#include <string.h>

#define ATTRIBUTE_BLINK 0x80
#define CURSOR_OFF 0x20
#define SCAN_LINE_MASK 0x1F

// The characters blinking, and the cursor, are each shown for the first half of their period.
static bool blink_shown(uint64_t frame)
{
	return (frame & 16) == 0;
}
static bool cursor_blink_shown(uint64_t frame)
{
	return (frame & 8) == 0;
}

// Where the cursor shows: its cell and its first and last glyph line; false when it does not.
static bool cursor_lines(const picture_source &source, uint16_t &cell, int &first, int &last)
{
	uint8_t start = source.cursor[0];
	if (start & CURSOR_OFF)
		return false;
	cell = (uint16_t)(source.cursor[2] << 8 | source.cursor[3]);
	first = start & SCAN_LINE_MASK;
	last = source.cursor[1] & SCAN_LINE_MASK;
	// A start line below the end line shows no cursor at all on the VGA.
	return first <= last && cell < DISPLAY_CELLS;
}

picture_source picture_source_of(const vga_adapter &vga)
{
	return {vga.cells,
		{vga.crtc[CRTC_CURSOR_START], vga.crtc[CRTC_CURSOR_END], vga.crtc[CRTC_CURSOR_HIGH],
		 vga.crtc[CRTC_CURSOR_LOW]}};
}

int picture_first_line(const vga_adapter &vga)
{
	return vga.crtc[CRTC_PRESET_ROW_SCAN] & SCAN_LINE_MASK;
}

int picture_phase(uint64_t frame)
{
	return (int)(frame & 24);
}

uint64_t picture_next_phase(uint64_t frame)
{
	return (frame / 8 + 1) * 8;
}

// Each byte of a glyph line as the eight dots it draws, left to right: 0xFF a dot of the foreground.
struct glyph_masks {
	uint8_t dots[256][8];
	glyph_masks()
	{
		for (int bits = 0; bits < 256; bits++)
			for (int x = 0; x < 8; x++)
				dots[bits][x] = bits >> (7 - x) & 1 ? 0xFF : 0;
	}
};

void picture_draw_tall_lines(const picture_source &source, const vga_font &font, uint64_t frame, int first, int count,
			     uint8_t *dots)
{
	static const glyph_masks masks;
	uint16_t cursor_cell = 0;
	int cursor_first = 0, cursor_last = -1;
	bool cursor = cursor_lines(source, cursor_cell, cursor_first, cursor_last) && cursor_blink_shown(frame);
	bool blink_on = blink_shown(frame);
	const uint64_t every_byte = 0x0101010101010101ull;

	for (int y = 0; y < count; y++) {
		int row = (y + first) / VGA_ROW_SCANS, line = (y + first) % VGA_ROW_SCANS;
		uint8_t *dot = dots + (size_t)y * PICTURE_WIDTH;
		for (int column = 0; column < VGA_COLUMNS; column++, dot += VGA_CELL_DOTS) {
			uint16_t index = (uint16_t)(row * VGA_COLUMNS + column);
			uint16_t cell = source.cells[index];
			uint8_t code = (uint8_t)cell, attribute = (uint8_t)(cell >> 8);
			uint8_t foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
			uint16_t bits = font.glyphs[code][line];
			if ((attribute & ATTRIBUTE_BLINK) && !blink_on)
				bits = 0;
			// Line graphics 0xC0 to 0xDF reach into the ninth dot, so their lines join up.
			bool ninth = code >= 0xC0 && code <= 0xDF && (bits & 1);
			if (cursor && index == cursor_cell && line >= cursor_first && line <= cursor_last) {
				bits = 0xFF;
				ninth = true;
			}
			// Eight dots in one word: the foreground where the glyph's bit is set, the background elsewhere.
			uint64_t mask;
			memcpy(&mask, masks.dots[bits & 0xFF], sizeof mask);
			uint64_t eight = (foreground * every_byte & mask) | (background * every_byte & ~mask);
			memcpy(dot, &eight, sizeof eight);
			dot[8] = ninth ? foreground : background;
		}
	}
}

void picture_draw(const vga_adapter &vga, const vga_font &font, uint64_t frame, uint8_t *dots)
{
	picture_draw_tall_lines(picture_source_of(vga), font, frame, picture_first_line(vga), PICTURE_HEIGHT, dots);
}

void picture_draw_tall(const picture_source &source, const vga_font &font, uint64_t frame, uint8_t *dots)
{
	picture_draw_tall_lines(source, font, frame, 0, TALL_PICTURE_HEIGHT, dots);
}

void picture_roll_tall(const picture_source &source, const vga_font &font, uint64_t frame, uint8_t *dots)
{
	size_t row_dots = (size_t)VGA_ROW_SCANS * PICTURE_WIDTH;
	int drawn_lines = ROLL_NEW_ROWS * VGA_ROW_SCANS;
	memmove(dots, dots + row_dots, TALL_PICTURE_DOTS - row_dots * ROLL_NEW_ROWS);
	picture_draw_tall_lines(source, font, frame, TALL_PICTURE_HEIGHT - drawn_lines, drawn_lines,
				dots + TALL_PICTURE_DOTS - row_dots * ROLL_NEW_ROWS);
}

bool picture_blinks(const picture_source &source)
{
	uint16_t cell;
	int first, last;
	if (cursor_lines(source, cell, first, last))
		return true;
	int rows = (PICTURE_HEIGHT + SCAN_LINE_MASK) / VGA_ROW_SCANS + 1;
	for (int i = 0; i < rows * VGA_COLUMNS; i++) {
		if (source.cells[i] & (ATTRIBUTE_BLINK << 8))
			return true;
	}
	return false;
}
