// Turns the frames the VGA shows into a recording's frames: each one the
// writer takes is drawn as palette indices. As in the window, the picture is
// drawn tall, rows 0 to 26, and a frame shows its lines from the preset row
// scan on: a frame that only moves the roll on takes the same tall picture,
// and one whose cells moved up a row draws only its new bottom rows.
#ifndef QUORLA_HOST_RECORDER_H
#define QUORLA_HOST_RECORDER_H

#include <stdint.h>

#include <vector>

#include "adapter.h"
#include "font.h"
#include "picture.h"
#include "record_writer.h"
#include "vga.h"

class recorder {
public:
	recorder(record_writer &writer, const vga_font &font);
	// A retrace has begun and this frame is shown; false when the writer failed.
	bool retrace(const vga_adapter &vga, uint64_t frame);

private:
	enum change { SAME, ROLLED, OTHER };
	change changed(const vga_adapter &vga, uint64_t frame);

	record_writer &writer;
	const vga_font &font;
	std::vector<uint8_t> rgba, indices;   // the tall picture, as dots and as their indices
	uint16_t drawn_cells[TALL_PICTURE_ROWS * VGA_COLUMNS];
	uint8_t drawn_cursor[4] = {};
	int drawn_phase = 0;
	bool drawn = false;
	int shown_line = -1;                  // the first tall line of the frame given last; -1 for none
};

#endif
