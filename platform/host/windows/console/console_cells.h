// The adapter's frame as the console's cells: each code as the Unicode
// character of the code page the PC holds, each attribute as it is, since
// the console lays its colour bits out as the VGA does (blue, green, red,
// intensity; the background above them, its blink bit not shown).
#ifndef QUORLA_HOST_CONSOLE_CELLS_H
#define QUORLA_HOST_CONSOLE_CELLS_H

#include <windows.h>

#include "text_cells.h"
#include "vga.h"

struct console_cells {
	CHAR_INFO cells[VGA_ROWS][VGA_COLUMNS];
	int cursor_row;   // -1 when the cursor is hidden or off the screen
	int cursor_column;
};

// The console's cells of what the terminal would show in its text cells.
void console_cells_from(const text_cells &text, console_cells &cells);

// The rows from first to last (inclusive) that differ between the two; false when none does.
bool changed_rows(const console_cells &before, const console_cells &after, int &first, int &last);

#endif
