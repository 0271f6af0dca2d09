// The emulated adapter as a terminal can show it: 25 rows of 80 character
// cells, whole rows only, the glyphs as Unicode and the colours as VGA
// colour numbers.
#ifndef QUORLA_HOST_TERMINAL_PICTURE_H
#define QUORLA_HOST_TERMINAL_PICTURE_H

#include <stdint.h>

#include "adapter.h"
#include "vga.h"

struct picture_cell {
	uint32_t code_point;
	uint8_t foreground;   // VGA colour 0 to 15
	uint8_t background;   // VGA colour 0 to 7; the blink bit is not shown
	bool operator==(const picture_cell &other) const
	{
		return code_point == other.code_point && foreground == other.foreground &&
		       background == other.background;
	}
	bool operator!=(const picture_cell &other) const { return !(*this == other); }
};

struct terminal_picture {
	picture_cell cells[VGA_ROWS][VGA_COLUMNS];
	int cursor_row;   // -1 when the cursor is hidden or off the picture
	int cursor_column;
};

// The picture of the adapter's current frame: the preset row scan rounded to
// whole rows (8 scan lines or more show the screen one row up).
void compose_picture(const vga_adapter &vga, terminal_picture &picture);

// True when the two pictures look the same.
bool same_picture(const terminal_picture &a, const terminal_picture &b);

// True when row a of one picture looks like row b of another.
bool same_row(const terminal_picture &one, unsigned a, const terminal_picture &other, unsigned b);

// By how many whole rows after is before moved up (1 or 2), or 0 when it is not.
unsigned picture_roll(const terminal_picture &before, const terminal_picture &after);

#endif
