// The console taken over for the screen and given back: a screen buffer of
// quorla's own made active, so that the user's buffer, its contents and its
// scrollback, is never written; that buffer as large as the console's
// window, the 80x25 screen at its top left (or as much of the screen's left
// columns and bottom rows as a smaller window holds), in the VGA's 16
// colours, its cursor hidden; and at the end the user's buffer active again with its size,
// window, colours and cursor as they were, whichever way the run ended.
#ifndef QUORLA_HOST_CONSOLE_SCREEN_H
#define QUORLA_HOST_CONSOLE_SCREEN_H

#include <windows.h>

#include "console_cells.h"

class console_screen {
public:
	// Takes the console whose screen buffer out is (and whose input in is,
	// or null); false, with the reason in why, when it cannot be had.
	bool take(HANDLE out, HANDLE in, const char *&why);

	// Writes the rows of the cells that differ from those shown, and puts the cursor.
	void show(const console_cells &cells);

	// After the console's window changed its size: the buffer takes the new
	// size, and shows as much of the screen as it holds.
	void place_window();

	// Gives the console back as it was before take(); once, however often called.
	void give_back();

	bool taken() const { return screen != nullptr; }

private:
	// Makes the buffer the window's size, its window all of it.
	void fit(COORD window);

	HANDLE user = nullptr;     // the user's screen buffer
	HANDLE screen = nullptr;   // quorla's own; null while not taken
	HANDLE input = nullptr;
	CONSOLE_SCREEN_BUFFER_INFOEX saved = {};
	CONSOLE_CURSOR_INFO saved_cursor = {};
	DWORD saved_input_mode = 0;
	bool input_mode_saved = false;
	COORD size = {VGA_COLUMNS, VGA_ROWS};   // of quorla's buffer and its window
	console_cells shown = {};
	bool shown_valid = false;        // false until cells are written, and after a change of size
	bool shown_cells_kept = false;   // shown holds cells, to write again after a change of size
	int cursor_shown = -1;           // what the console's cursor was last set to
};

// True when this process runs under wine, whose console in a terminal shows
// only the cells written, not the buffer made active again.
bool running_under_wine();

#endif
