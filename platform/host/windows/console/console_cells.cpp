/*
 * Turns a text screen into console cells, and narrows a redraw to one span of rows by comparing
 * two frames from both ends.
 */
#include "console_cells.h"

void console_cells_from(const text_cells &text, console_cells &cells)
{
	for (int row = 0; row < VGA_ROWS; row++) {
		for (int column = 0; column < VGA_COLUMNS; column++) {
			const text_cell &from = text.cells[row][column];
			CHAR_INFO &to = cells.cells[row][column];
			to.Char.UnicodeChar = (WCHAR)from.code_point;
			// Foreground 7 on background 1 gives 0x17.
			to.Attributes = (WORD)(from.foreground | from.background << 4);
		}
	}
	cells.cursor_row = text.cursor_row;
	cells.cursor_column = text.cursor_column;
}

static bool same_row(const console_cells &a, const console_cells &b, int row)
{
	for (int column = 0; column < VGA_COLUMNS; column++) {
		const CHAR_INFO &x = a.cells[row][column], &y = b.cells[row][column];
		if (x.Char.UnicodeChar != y.Char.UnicodeChar || x.Attributes != y.Attributes)
			return false;
	}
	return true;
}

bool changed_rows(const console_cells &before, const console_cells &after, int &first, int &last)
{
	first = 0;
	while (first < VGA_ROWS && same_row(before, after, first))
		first++;
	// Here first stays at VGA_ROWS and last is left unset.
	if (first == VGA_ROWS)
		return false;
	last = VGA_ROWS - 1;
	// Needs no bound: row first is known to differ, so the scan stops there at the latest.
	while (same_row(before, after, last))
		last--;
	return true;
}
