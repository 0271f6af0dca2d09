// Turns the frames the VGA shows into a recording's frames: each one the
// writer takes is drawn as palette indices, and a frame that shows what the
// last one showed is not drawn again.
#ifndef QUORLA_HOST_RECORDER_H
#define QUORLA_HOST_RECORDER_H

#include <stdint.h>

#include <vector>

#include "adapter.h"
#include "font.h"
#include "record_writer.h"

class recorder {
public:
	recorder(record_writer &writer, const vga_font &font);
	// A retrace has begun and this frame is shown; false when the writer failed.
	bool retrace(const vga_adapter &vga, uint64_t frame);

private:
	record_writer &writer;
	const vga_font &font;
	vga_adapter last;
	int last_phase = 0;
	bool have_last = false;
	std::vector<uint8_t> rgba, indices;
};

#endif
