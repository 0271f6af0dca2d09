// The console taken over for the screen and given back: a screen buffer of
// quorla's own made active, so that the user's buffer, its contents and its
// scrollback, is never written; the 80x25 screen at that buffer's top left
// (or as much of its bottom rows as a smaller window holds), in the VGA's 16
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

	// After the console's window changed its size: shows the screen's bottom rows again, as many as it holds.
	void place_window();

	// Gives the console back as it was before take(); once, however often called.
	void give_back();

	bool taken() const { return screen != nullptr; }

private:
	HANDLE user = nullptr;     // the user's screen buffer
	HANDLE screen = nullptr;   // quorla's own; null while not taken
	HANDLE input = nullptr;
	CONSOLE_SCREEN_BUFFER_INFOEX saved = {};
	CONSOLE_CURSOR_INFO saved_cursor = {};
	DWORD saved_input_mode = 0;
	bool input_mode_saved = false;
	console_cells shown = {};
	bool shown_valid = false;
	int cursor_shown = -1;   // what the console's cursor was last set to
};

// True when this process runs under wine, whose console in a terminal shows
// only the cells written, not the buffer made active again.
bool running_under_wine();

#endif
