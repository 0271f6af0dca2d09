// The tall picture of rows 0 to 26 kept as the picture of the frame shown:
// drawn anew only when the cells, the cursor or what blinks change, and when
// the cells have moved up a row with nothing else changed, only its new bottom
// rows. The window, the terminal's pixels and the recordings all show it.
// It lies in a buffer twice its height and moves down it a row at each row
// move, so that a move draws its new rows and moves no dots: only once the
// buffer's end is reached does it go back to the start, every
// TALL_PICTURE_ROWS + 1 moves.
#ifndef QUORLA_HOST_TALL_PICTURE_H
#define QUORLA_HOST_TALL_PICTURE_H

#include <stdint.h>

#include <vector>

#include "picture.h"

// How the tall picture of a frame differs from the one of the frame before.
enum picture_change {
	PICTURE_SAME,     // not at all
	PICTURE_ROLLED,   // its lines moved up a row and its bottom ROLL_NEW_ROWS rows drawn anew
	PICTURE_OTHER,    // drawn anew: cells, cursor or blink phase changed
};

class tall_picture {
public:
	tall_picture() : indices(2 * TALL_PICTURE_DOTS) {}

	// Makes the picture that of frame number frame of the adapter, drawn with
	// this font, and says how it changed.
	picture_change update(const vga_adapter &vga, const vga_font &font, uint64_t frame);

	// Makes the picture that of frame number frame of the cells and cursor it
	// was drawn from last, as they stand while the adapter is not looked at:
	// only what blinks may change.
	picture_change update_frame(const vga_font &font, uint64_t frame);

	// Forgets what it was drawn from: the next update draws it whole.
	void forget() { drawn = false; }

	// True once a picture has been drawn.
	bool has_picture() const { return drawn; }

	// True when the picture drawn last changes with the frame number alone.
	bool blinks() const { return drawn && drawn_phase >= 0; }

	// TALL_PICTURE_HEIGHT lines of PICTURE_WIDTH colour indices; the picture at
	// preset row scan p is its lines p to p + PICTURE_HEIGHT - 1. Good until the next update.
	const uint8_t *dots() const { return indices.data() + top * ROW_DOTS; }

private:
	picture_change draw(const picture_source &source, const vga_font &font, uint64_t frame);

	static const size_t ROW_DOTS = (size_t)VGA_ROW_SCANS * PICTURE_WIDTH;

	std::vector<uint8_t> indices;
	size_t top = 0;   // the buffer's row that holds the picture's row 0
	bool drawn = false;
	uint16_t drawn_cells[TALL_PICTURE_ROWS * VGA_COLUMNS];
	uint8_t drawn_cursor[4] = {};
	int drawn_phase = 0;   // -1 when nothing blinks
};

#endif
