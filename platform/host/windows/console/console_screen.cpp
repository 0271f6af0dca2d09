#include "console_screen.h"

#include <string.h>

#include "palette.h"

namespace {

COLORREF colour_ref(uint32_t rgb)
{
	return RGB(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
}

bool same_window(const SMALL_RECT &a, const SMALL_RECT &b)
{
	return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Sets the size of buffer and its window (in buffer cells), in the order the
// console allows: the buffer can never be smaller than its window.
void set_size(HANDLE buffer, COORD size, SMALL_RECT window)
{
	if (!SetConsoleScreenBufferSize(buffer, size)) {
		SetConsoleWindowInfo(buffer, TRUE, &window);
		SetConsoleScreenBufferSize(buffer, size);
	}
	SetConsoleWindowInfo(buffer, TRUE, &window);
}

}

bool running_under_wine()
{
	HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
	return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool console_screen::take(HANDLE out, HANDLE in, const char *&why)
{
	DWORD mode;
	if (!GetConsoleMode(out, &mode)) {
		why = "standard output is no console";
		return false;
	}
	// The user's buffer by a handle of its own: in wine, standard output's
	// handle follows whichever buffer is active.
	user = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			   OPEN_EXISTING, 0, nullptr);
	saved.cbSize = sizeof saved;
	if (user == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfoEx(user, &saved) ||
	    !GetConsoleCursorInfo(user, &saved_cursor)) {
		if (user != INVALID_HANDLE_VALUE)
			CloseHandle(user);
		user = nullptr;
		why = "the console's screen buffer cannot be read";
		return false;
	}
	screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
					   CONSOLE_TEXTMODE_BUFFER, nullptr);
	if (screen == INVALID_HANDLE_VALUE || !screen) {
		CloseHandle(user);
		user = nullptr;
		screen = nullptr;
		why = "the console gives no screen buffer of quorla's own";
		return false;
	}
	input = in;
	shown_valid = false;
	shown_cells_kept = false;
	cursor_shown = -1;

	// The window's size as the console made it, before the colours are set:
	// some consoles read the window back one cell smaller after that.
	CONSOLE_SCREEN_BUFFER_INFO now;
	COORD window = {VGA_COLUMNS, VGA_ROWS};
	if (GetConsoleScreenBufferInfo(screen, &now))
		window = {(SHORT)(now.srWindow.Right - now.srWindow.Left + 1),
			  (SHORT)(now.srWindow.Bottom - now.srWindow.Top + 1)};
	CONSOLE_SCREEN_BUFFER_INFOEX colours = {};
	colours.cbSize = sizeof colours;
	if (GetConsoleScreenBufferInfoEx(screen, &colours)) {
		for (int i = 0; i < 16; i++)
			colours.ColorTable[i] = colour_ref(vga_colours[i]);
		colours.wAttributes = 0x07;
		SetConsoleScreenBufferInfoEx(screen, &colours);
	}
	fit(window);
	CONSOLE_CURSOR_INFO hidden = saved_cursor;
	hidden.bVisible = FALSE;
	SetConsoleCursorInfo(screen, &hidden);
	cursor_shown = 0;
	SetConsoleActiveScreenBuffer(screen);

	// Keys only, Ctrl-C as a break, no selection by the mouse that would hold the output up.
	input_mode_saved = in && GetConsoleMode(in, &saved_input_mode);
	if (input_mode_saved)
		SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
	return true;
}

void console_screen::fit(COORD window)
{
	// The window's size and no more: no scroll bars, and no rows that wine's
	// console wraps in a narrower terminal. Nor is the buffer made the
	// screen's size where the window is another: wine's console gives every
	// buffer the size set last, the user's too, which would lose its cells.
	size = window;
	CONSOLE_SCREEN_BUFFER_INFO now;
	if (GetConsoleScreenBufferInfo(screen, &now) &&
	    (now.dwSize.X != size.X || now.dwSize.Y != size.Y || now.srWindow.Left != 0 || now.srWindow.Top != 0))
		set_size(screen, size, {0, 0, (SHORT)(size.X - 1), (SHORT)(size.Y - 1)});
	shown_valid = false;
}

void console_screen::place_window()
{
	CONSOLE_SCREEN_BUFFER_INFO now;
	if (!screen || !GetConsoleScreenBufferInfo(screen, &now))
		return;
	COORD window = {(SHORT)(now.srWindow.Right - now.srWindow.Left + 1),
			(SHORT)(now.srWindow.Bottom - now.srWindow.Top + 1)};
	if (window.X != size.X || window.Y != size.Y) {
		fit(window);
		if (shown_cells_kept)
			show(shown);
	}
}

void console_screen::show(const console_cells &cells)
{
	if (!screen)
		return;
	// The part of the screen the buffer holds: its left columns, and its
	// bottom rows, where lines come in, when it is shorter.
	int width = size.X < VGA_COLUMNS ? size.X : VGA_COLUMNS;
	int height = size.Y < VGA_ROWS ? size.Y : VGA_ROWS;
	int top = VGA_ROWS - height;
	int first = top, last = VGA_ROWS - 1;
	bool changed = !shown_valid || changed_rows(shown, cells, first, last);
	if (first < top)
		first = top;
	if (changed && first <= last) {
		SMALL_RECT rows = {0, (SHORT)(first - top), (SHORT)(width - 1), (SHORT)(last - top)};
		WriteConsoleOutputW(screen, &cells.cells[0][0], {VGA_COLUMNS, VGA_ROWS}, {0, (SHORT)first}, &rows);
	}
	bool cursor = cells.cursor_row >= top && cells.cursor_column < width;
	if (cursor)
		SetConsoleCursorPosition(screen, {(SHORT)cells.cursor_column, (SHORT)(cells.cursor_row - top)});
	if ((int)cursor != cursor_shown) {
		CONSOLE_CURSOR_INFO info = saved_cursor;
		info.bVisible = cursor;
		SetConsoleCursorInfo(screen, &info);
		cursor_shown = cursor;
	}
	if (&cells != &shown)
		shown = cells;
	shown_valid = true;
	shown_cells_kept = true;
}

void console_screen::give_back()
{
	if (!screen)
		return;
	if (input_mode_saved)
		SetConsoleMode(input, saved_input_mode);
	SetConsoleActiveScreenBuffer(user);
	CloseHandle(screen);
	screen = nullptr;

	// Some consoles size the whole console after the active buffer, and hold one palette for all of them.
	CONSOLE_SCREEN_BUFFER_INFOEX now = {};
	now.cbSize = sizeof now;
	if (GetConsoleScreenBufferInfoEx(user, &now)) {
		if (memcmp(now.ColorTable, saved.ColorTable, sizeof now.ColorTable) != 0) {
			memcpy(now.ColorTable, saved.ColorTable, sizeof now.ColorTable);
			SetConsoleScreenBufferInfoEx(user, &now);
			SetConsoleWindowInfo(user, TRUE, &saved.srWindow);
		}
		if (now.dwSize.X != saved.dwSize.X || now.dwSize.Y != saved.dwSize.Y ||
		    !same_window(now.srWindow, saved.srWindow))
			set_size(user, saved.dwSize, saved.srWindow);
	}
	SetConsoleCursorInfo(user, &saved_cursor);

	if (running_under_wine()) {
		// Wine's console in a terminal shows cells only as they change:
		// the window's cells are written changed, then as they are. In
		// storage of its own, as this may run from a fault; the console
		// reads and writes no more cells than these at once anyway.
		static CHAR_INFO kept[16384], blank[16384];
		const SMALL_RECT &window = saved.srWindow;
		COORD size = {(SHORT)(window.Right - window.Left + 1), (SHORT)(window.Bottom - window.Top + 1)};
		size_t count = (size_t)size.X * (size_t)size.Y;
		SMALL_RECT area = window;
		if (count <= sizeof kept / sizeof kept[0] && ReadConsoleOutputW(user, kept, size, {0, 0}, &area)) {
			for (size_t i = 0; i < count; i++) {
				bool empty = kept[i].Char.UnicodeChar == L' ' && kept[i].Attributes == 0;
				blank[i].Char.UnicodeChar = empty ? L'.' : L' ';
				blank[i].Attributes = 0;
			}
			area = window;
			WriteConsoleOutputW(user, blank, size, {0, 0}, &area);
			area = window;
			WriteConsoleOutputW(user, kept, size, {0, 0}, &area);
		}
		SetConsoleCursorPosition(user, saved.dwCursorPosition);
	}
	CloseHandle(user);
	user = nullptr;
}
