// The VGA picture in a terminal that shows pixels: the window's own picture,
// every scan line of the roll, on the canvas of one of the protocols
// (pixel_protocols.h), written so that a terminal that cannot keep up gets
// fewer frames and never slows the roll. Where the terminal answers queries, frames are paced by its
// answers (answer_pacing.h), so that however slow the link, the picture
// shown is never more than about two round trips behind.
#ifndef QUORLA_HOST_GRAPHICS_SCREEN_H
#define QUORLA_HOST_GRAPHICS_SCREEN_H

#include <stdint.h>

#include <memory>
#include <string>

#include "adapter.h"
#include "answer_pacing.h"
#include "font.h"
#include "graphics_layout.h"
#include "graphics_probe.h"
#include "graphics_writer.h"
#include "picture.h"
#include "pixel_canvas.h"
#include "pixel_protocols.h"
#include "tall_picture.h"

// The query that follows each frame: the device attributes, which every terminal answers, in order.
#define GRAPHICS_PACE_QUERY "\033[c"

class graphics_screen {
public:
	// Starts showing by this protocol (null: none) on the terminal at out
	// (standard output's terminal), of this size, which gave these answers
	// to the probe; false, with nothing written, when it cannot. answers,
	// when given, reads the terminal's answers: frames are then paced by them.
	bool start(const pixel_protocol *protocol, int out, const terminal_size &size, const vga_font &font,
		   answer_source *answers, const graphics_answers &told);

	// Shows this frame when the terminal has taken the one before; otherwise
	// keeps the newest picture for when it has.
	void show(const vga_adapter &vga, uint64_t frame);

	// Goes on writing what is begun as the terminal takes it, until the monotonic clock reaches due_ns.
	void write_until(int64_t due_ns)
	{
		if (canvas)
			writer.write_until(due_ns);
	}

	// Writes out everything begun, so that other output may follow it on the terminal.
	void finish_output();

	// Takes the terminal's new size: the picture shown last is placed and drawn anew at once.
	void resize(const terminal_size &size);

	// Writes out what is begun and takes the images away from the terminal.
	void stop();

	bool active() const { return canvas != nullptr; }
	unsigned long long written() const { return writer.written(); }

private:
	bool ready();
	void send(int line);
	void place(const terminal_size &size);

	std::unique_ptr<pixel_canvas> canvas;   // null: not showing pixels
	int fd = -1;
	graphics_writer writer;
	answer_source *answers = nullptr;
	answer_pacing pacing;
	vga_font font = {};
	int cell_width = 0, cell_height = 0;   // one cell in pixels, kept for sizes told without them
	graphics_area area = {};

	tall_picture tall;

	bool unsent = true;   // the tall picture changed since it last went out
	int rolls = -1;       // and moved up so many rows, nothing else; -1: otherwise
	int sent_line = -1;   // the preset row scan last sent; -1: none
	int shown_line = 0;   // the preset row scan of the frame shown last
	std::string frame_bytes;
};

#endif
