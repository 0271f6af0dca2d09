// The VGA picture in a terminal that shows pixels: the window's own picture,
// every scan line of the roll, by kitty graphics or as sixel images, written
// so that a terminal that cannot keep up gets fewer frames and never slows
// the roll.
#ifndef QUORLA_HOST_GRAPHICS_SCREEN_H
#define QUORLA_HOST_GRAPHICS_SCREEN_H

#include <stdint.h>

#include <string>

#include "adapter.h"
#include "font.h"
#include "graphics_layout.h"
#include "graphics_probe.h"
#include "graphics_writer.h"
#include "kitty_output.h"
#include "picture.h"
#include "sixel_output.h"
#include "tall_picture.h"

// How the terminal shows the picture: in text cells, or in pixels by one of the protocols.
enum graphics_mode { GRAPHICS_TEXT, GRAPHICS_KITTY, GRAPHICS_SIXEL };

// What is asked for: a mode, or auto to take the best the terminal answers for.
enum graphics_choice { CHOOSE_AUTO, CHOOSE_KITTY, CHOOSE_SIXEL, CHOOSE_TEXT };

// Reads auto, kitty, sixel or text; false for anything else.
bool graphics_choice_parse(const char *name, graphics_choice &choice);

// The mode a choice comes to on a terminal with these answers: auto takes kitty, then sixel, then text.
graphics_mode graphics_pick(graphics_choice choice, const graphics_answers &answers);

// True when the choice needs the terminal's answers.
inline bool graphics_choice_probes(graphics_choice choice)
{
	return choice != CHOOSE_TEXT;
}

// The choice for this run; until it is set, auto.
void terminal_graphics_set(graphics_choice choice);
graphics_choice terminal_graphics_choice();

class graphics_screen {
public:
	// Starts showing in this mode on the terminal at out (standard output's
	// terminal), of this size; false, with nothing written, when it cannot.
	bool start(graphics_mode mode, int out, const terminal_size &size, const vga_font &font);

	// Shows this frame when the terminal has taken the one before; otherwise
	// keeps the newest picture for when it has.
	void show(const vga_adapter &vga, uint64_t frame);

	// Goes on writing what is begun as the terminal takes it, until the monotonic clock reaches due_ns.
	void write_until(int64_t due_ns)
	{
		if (mode != GRAPHICS_TEXT)
			writer.write_until(due_ns);
	}

	// Writes out everything begun, so that other output may follow it on the terminal.
	void finish_output();

	// Takes the terminal's new size: the picture shown last is placed and drawn anew at once.
	void resize(const terminal_size &size);

	// Writes out what is begun and takes the images away from the terminal.
	void stop();

	bool active() const { return mode != GRAPHICS_TEXT; }
	unsigned long long written() const { return writer.written(); }

private:
	void send(int line);
	void place(const terminal_size &size);

	graphics_mode mode = GRAPHICS_TEXT;
	int fd = -1;
	graphics_writer writer;
	vga_font font = {};
	int cell_width = 0, cell_height = 0;   // one cell in pixels, kept for sizes told without them
	graphics_area area = {};

	tall_picture tall;

	bool unsent = true;   // the tall picture changed since it last went out
	int rolls = -1;       // and moved up so many rows, nothing else; -1: otherwise
	int sent_line = -1;   // the preset row scan last sent; -1: none
	int shown_line = 0;   // the preset row scan of the frame shown last
	kitty_view kitty;
	sixel_picture sixel;
	std::string frame_bytes;
};

#endif
