// The tall picture of rows 0 to 26 kept as the picture of the frame shown:
// drawn anew only when the cells, the cursor or what blinks change, and when
// the cells have moved up a row with nothing else changed, only its new bottom
// rows. The window, the terminal's pixels and the recordings all show it.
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
	tall_picture() : dots(TALL_PICTURE_BYTES) {}

	// Makes the picture that of frame number frame of the adapter, drawn with
	// this font, and says how it changed.
	picture_change update(const vga_adapter &vga, const vga_font &font, uint64_t frame);

	// Forgets what it was drawn from: the next update draws it whole.
	void forget() { drawn = false; }

	// True once a picture has been drawn.
	bool has_picture() const { return drawn; }

	// TALL_PICTURE_HEIGHT lines of PICTURE_WIDTH dots of red, green, blue, alpha;
	// the picture at preset row scan p is its lines p to p + PICTURE_HEIGHT - 1.
	const uint8_t *pixels() const { return dots.data(); }

private:
	std::vector<uint8_t> dots;
	bool drawn = false;
	uint16_t drawn_cells[TALL_PICTURE_ROWS * VGA_COLUMNS];
	uint8_t drawn_cursor[4] = {};
	int drawn_phase = 0;
};

#endif
