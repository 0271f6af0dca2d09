#include "text_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
// term.h names every capability as a macro (lines, columns, ...): no locals of those names here.
#include <term.h>

#include "palette.h"

void text_screen::start()
{
	if (!has_colors() || start_color() != OK) {
		depth = COLOURS_NONE;
		return;
	}
	depth = choose_colour_depth(COLORS, can_change_color(), tigetflag((char *)"RGB") > 0);
	if (depth == COLOURS_PALETTE) {
		for (uint8_t vga = 0; vga < 16; vga++) {
			uint32_t rgb = vga_colours[vga];
			init_extended_color(ansi_colour(vga), (int)((rgb >> 16) * 1000 / 255),
					    (int)((rgb >> 8 & 0xFF) * 1000 / 255), (int)((rgb & 0xFF) * 1000 / 255));
		}
	}
}

// The colour pair of a VGA foreground and background, made on first use; 0 when none is left.
int text_screen::colour_pair(uint8_t foreground, uint8_t background)
{
	int &pair = pairs[foreground][background];
	if (pair == 0 && next_pair < COLOR_PAIRS) {
		bool bold;
		int fg = terminal_foreground(depth, foreground, bold);
		int bg = terminal_background(depth, background);
		if (init_extended_pair(next_pair, fg, bg) == OK)
			pair = next_pair++;
	}
	return pair;
}

// Puts one row of cells, first_row + row, into the ncurses screen's row, as wide as the terminal allows.
void text_screen::draw_row(const text_cells &cells, int row, int first_row, int width)
{
	for (int column = 0; column < width; column++) {
		const text_cell &cell = cells.cells[first_row + row][column];
		wchar_t text[2] = {(wchar_t)cell.code_point, 0};
		attr_t attributes = A_NORMAL;
		int pair = 0;
		if (depth == COLOURS_NONE) {
			if (cell.background != 0)
				attributes = A_REVERSE;
		} else {
			bool bold;
			terminal_foreground(depth, cell.foreground, bold);
			if (bold)
				attributes = A_BOLD;
			pair = colour_pair(cell.foreground, cell.background);
		}
		cchar_t shown_cell;
		setcchar(&shown_cell, text, attributes, 0, &pair);
		mvwadd_wch(stdscr, row, column, &shown_cell);
	}
}

std::string text_screen::restore_bytes() const
{
	// CAN, then ST: whatever sequence or image was cut short ends, and what follows is read afresh.
	std::string bytes = "\x18\x1b\\";
	const char *capabilities[] = {"sgr0", "op", depth == COLOURS_PALETTE ? "oc" : nullptr, "cnorm", "rmcup"};
	for (const char *name : capabilities) {
		const char *value = name ? tigetstr((char *)name) : nullptr;
		if (value && value != (char *)-1)
			bytes += value;
	}
	return bytes;
}

void text_screen::show_cursor(bool cursor)
{
	if ((int)cursor != cursor_shown) {
		curs_set(cursor ? 1 : 0);
		cursor_shown = cursor;
	}
}

// Sends the cells to the terminal and keeps them as the ones shown.
void text_screen::draw(const text_cells &cells)
{
	// A terminal smaller than the screen shows its bottom left part: the rows where lines come in.
	int height = LINES < VGA_ROWS ? LINES : VGA_ROWS;
	int width = COLS < VGA_COLUMNS ? COLS : VGA_COLUMNS;
	int first_row = VGA_ROWS - height;
	// A roll of whole rows goes out as a scroll of the terminal, and only
	// the rows that then differ are written.
	int rolled = shown_valid ? (int)cells_roll(shown, cells) : 0;
	if (rolled > 0 && rolled < height) {
		scrollok(stdscr, TRUE);
		wscrl(stdscr, rolled);
		scrollok(stdscr, FALSE);
	} else {
		rolled = 0;
	}
	for (int row = 0; row < height; row++) {
		int was = row + rolled;
		if (shown_valid && was < height &&
		    same_row(shown, (unsigned)(first_row + was), cells, (unsigned)(first_row + row)))
			continue;
		draw_row(cells, row, first_row, width);
	}
	int cursor_row = cells.cursor_row - first_row;
	bool cursor = cells.cursor_row >= 0 && cursor_row >= 0 && cursor_row < height && cells.cursor_column < width;
	if (cursor)
		wmove(stdscr, cursor_row, cells.cursor_column);
	show_cursor(cursor);
	// The whole frame goes out in one update.
	wrefresh(stdscr);
	shown = cells;
	shown_valid = true;
}

void text_screen::show(const vga_adapter &vga, const code_page &page)
{
	text_cells cells;
	compose_cells(vga, page, cells);
	if (!shown_valid || !same_cells(cells, shown))
		draw(cells);
}

void text_screen::redraw()
{
	if (shown_valid) {
		shown_valid = false;
		draw(shown);
	}
}
