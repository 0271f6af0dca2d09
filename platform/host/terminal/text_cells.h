// The emulated adapter as a terminal can show it: 25 rows of 80 character
// cells, whole rows only, the glyphs as Unicode and the colours as VGA
// colour numbers.
#ifndef QUORLA_HOST_TEXT_CELLS_H
#define QUORLA_HOST_TEXT_CELLS_H

#include <stdint.h>

#include "adapter.h"
#include "code_page.h"
#include "vga.h"

struct text_cell {
	uint32_t code_point;
	uint8_t foreground;   // VGA colour 0 to 15
	uint8_t background;   // VGA colour 0 to 7; the blink bit is not shown
	bool operator==(const text_cell &other) const
	{
		return code_point == other.code_point && foreground == other.foreground &&
		       background == other.background;
	}
	bool operator!=(const text_cell &other) const { return !(*this == other); }
};

struct text_cells {
	text_cell cells[VGA_ROWS][VGA_COLUMNS];
	int cursor_row;   // -1 when the cursor is hidden or off the screen
	int cursor_column;
};

// The cells of the adapter's current frame, each code as the character it draws
// in page: the preset row scan rounded to whole rows (8 scan lines or more show
// the screen one row up).
void compose_cells(const vga_adapter &vga, const code_page &page, text_cells &cells);

// True when the two look the same.
bool same_cells(const text_cells &a, const text_cells &b);

// True when row a of one looks like row b of another.
bool same_row(const text_cells &one, unsigned a, const text_cells &other, unsigned b);

// By how many whole rows after is before moved up (1 or 2), or 0 when it is not.
unsigned cells_roll(const text_cells &before, const text_cells &after);

#endif
