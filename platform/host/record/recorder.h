// Turns the frames the VGA shows into a recording's frames: each one the
// writer takes is the picture's colour indices. As in the window, the picture is
// drawn tall, rows 0 to 26, and a frame shows its lines from the preset row
// scan on: a frame that only moves the roll on takes the same tall picture,
// and one whose cells moved up a row draws only its new bottom rows.
#ifndef QUORLA_HOST_RECORDER_H
#define QUORLA_HOST_RECORDER_H

#include <stdint.h>

#include "adapter.h"
#include "font.h"
#include "picture.h"
#include "record_writer.h"
#include "tall_picture.h"
#include "vga.h"

class recorder {
public:
	recorder(record_writer &writer, const vga_font &font);
	// A retrace has begun and this frame is shown; false when the writer failed.
	bool retrace(const vga_adapter &vga, uint64_t frame);

private:
	record_writer &writer;
	const vga_font &font;
	tall_picture tall;
	int shown_line = -1;   // the first tall line of the frame given last; -1 for none
};

#endif
