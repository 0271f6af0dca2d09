// The adapter in a terminal's text cells, through ncursesw: each cell's glyph
// as Unicode in its VGA colours, whole rows of the roll as scrolls of the
// terminal, and only what changed written.
#ifndef QUORLA_HOST_TEXT_SCREEN_H
#define QUORLA_HOST_TEXT_SCREEN_H

#include <string>

#include "adapter.h"
#include "terminal_colours.h"
#include "text_cells.h"

class text_screen {
public:
	// Starts colour on ncurses' current screen and, where the terminal lets us, sets its palette to the VGA colours.
	void start();

	// Shows the adapter's frame, its codes as page's characters, when it differs from what is shown.
	void show(const vga_adapter &vga, const code_page &page);

	// After the terminal changed its size (ncurses knows it now), draws all afresh.
	void redraw();

	// Tells the terminal's cursor to show or hide, when it is not so already.
	void show_cursor(bool shown);

	// The bytes that give the terminal back as endwin would (colours, cursor,
	// normal screen) where ncurses can no longer be called: after a fault.
	std::string restore_bytes() const;

private:
	void draw(const text_cells &cells);
	void draw_row(const text_cells &cells, int row, int first_row, int width);
	int colour_pair(uint8_t foreground, uint8_t background);

	colour_depth depth = COLOURS_NONE;
	int pairs[16][8] = {};   // colour pair of each VGA foreground and background; 0: none yet
	int next_pair = 1;
	int cursor_shown = -1;   // what curs_set was last told
	text_cells shown = {};
	bool shown_valid = false;   // false until cells have been drawn, and after a resize
};

#endif
