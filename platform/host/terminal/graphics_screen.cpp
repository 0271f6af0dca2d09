#include "graphics_screen.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// How long the terminal is given to read what was begun, before other output or at the end.
#define FINISH_MS 1000

static graphics_choice run_choice = CHOOSE_AUTO;

void terminal_graphics_set(graphics_choice choice)
{
	run_choice = choice;
}

graphics_choice terminal_graphics_choice()
{
	return run_choice;
}

bool graphics_choice_parse(const char *name, graphics_choice &choice)
{
	static const struct {
		const char *name;
		graphics_choice choice;
	} names[] = {{"auto", CHOOSE_AUTO}, {"kitty", CHOOSE_KITTY}, {"sixel", CHOOSE_SIXEL}, {"text", CHOOSE_TEXT}};
	for (const auto &n : names) {
		if (strcmp(name, n.name) == 0) {
			choice = n.choice;
			return true;
		}
	}
	return false;
}

graphics_mode graphics_pick(graphics_choice choice, const graphics_answers &answers)
{
	switch (choice) {
	case CHOOSE_KITTY:
		return GRAPHICS_KITTY;
	case CHOOSE_SIXEL:
		return GRAPHICS_SIXEL;
	case CHOOSE_TEXT:
		return GRAPHICS_TEXT;
	case CHOOSE_AUTO:
		break;
	}
	if (answers.kitty)
		return GRAPHICS_KITTY;
	if (answers.sixel)
		return GRAPHICS_SIXEL;
	return GRAPHICS_TEXT;
}

bool graphics_screen::start(graphics_mode mode, int out, const terminal_size &size, const vga_font &font)
{
	if (mode == GRAPHICS_TEXT)
		return false;
	// A description of the terminal of our own, so that not blocking on it
	// leaves standard output, shared with the shell, as it is.
	const char *name = ttyname(out);
	fd = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
	if (fd < 0)
		return false;
	writer.attach(fd, true);
	this->mode = mode;
	this->font = font;
	if (size.width > 0 && size.height > 0 && size.columns > 0 && size.rows > 0) {
		cell_width = size.width / size.columns;
		cell_height = size.height / size.rows;
	}
	place(size);
	return true;
}

void graphics_screen::place(const terminal_size &size)
{
	terminal_size told = size;
	if ((told.width <= 0 || told.height <= 0) && cell_width > 0) {
		told.width = cell_width * told.columns;
		told.height = cell_height * told.rows;
	}
	// A sixel image that reached the last row would scroll the screen at its end.
	area = graphics_fit(told, mode == GRAPHICS_SIXEL ? told.rows - 1 : told.rows);
	unsent = true;
	rolls = -1;
	sent_line = -1;
}

void graphics_screen::show(const vga_adapter &vga, uint64_t frame)
{
	if (mode == GRAPHICS_TEXT)
		return;
	// The picture is kept up to date every frame: whatever goes out next is the newest.
	picture_change changed = tall.update(vga, font, frame);
	if (changed == PICTURE_ROLLED && rolls >= 0)
		rolls++;
	else if (changed == PICTURE_OTHER)
		rolls = -1;
	if (changed != PICTURE_SAME) {
		unsent = true;
		if (mode == GRAPHICS_SIXEL)
			sixel_take(sixel, tall.pixels());
	}
	shown_line = picture_first_line(vga);
	if (writer.ready() && (unsent || shown_line != sent_line))
		send(shown_line);
}

// Writes the picture at this preset row scan, whatever the terminal still has to read.
void graphics_screen::send(int line)
{
	if (area.rows == 0)
		return;
	frame_bytes.clear();
	if (mode == GRAPHICS_KITTY) {
		if (!kitty_show(frame_bytes, kitty, tall.pixels(), unsent ? rolls : 0, area, line))
			return;
	} else {
		char move[32];
		snprintf(move, sizeof move, "\033[%d;%dH", area.row + 1, area.column + 1);
		frame_bytes += move;
		sixel_frame(frame_bytes, sixel, line, area.width, area.height);
	}
	writer.take(frame_bytes);
	unsent = false;
	rolls = 0;
	sent_line = line;
}

void graphics_screen::finish_output()
{
	if (mode != GRAPHICS_TEXT)
		writer.drain(FINISH_MS);
}

void graphics_screen::resize(const terminal_size &size)
{
	if (mode == GRAPHICS_TEXT)
		return;
	place(size);
	if (tall.has_picture())
		send(shown_line);
}

void graphics_screen::stop()
{
	if (mode == GRAPHICS_TEXT)
		return;
	// A frame cut short would leave the terminal reading the rest of the screen as its image.
	if (writer.drain(FINISH_MS)) {
		frame_bytes.clear();
		if (mode == GRAPHICS_KITTY)
			kitty_forget(frame_bytes, kitty);
		writer.take(frame_bytes);
		writer.drain(FINISH_MS);
	}
	close(fd);
	fd = -1;
	mode = GRAPHICS_TEXT;
}
