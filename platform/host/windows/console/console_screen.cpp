#include "console_screen.h"

#include <string.h>

#include <vector>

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

// A window of this size on quorla's buffer: at its top left, or where the
// window is shorter than the screen, over its bottom rows, where lines come in.
SMALL_RECT window_at(SHORT width, SHORT height)
{
	SHORT top = height < VGA_ROWS ? (SHORT)(VGA_ROWS - height) : 0;
	return {0, top, (SHORT)(width - 1), (SHORT)(top + height - 1)};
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
	cursor_shown = -1;

	// The buffer holds the adapter's 80x25 at its top left and is as large
	// as the console's window beyond that: a console whose buffers all take
	// one size (wine's) would otherwise cut the user's buffer down to it.
	CONSOLE_SCREEN_BUFFER_INFO now;
	if (GetConsoleScreenBufferInfo(screen, &now)) {
		SHORT width = now.srWindow.Right - now.srWindow.Left + 1;
		SHORT height = now.srWindow.Bottom - now.srWindow.Top + 1;
		COORD size = {width > VGA_COLUMNS ? width : (SHORT)VGA_COLUMNS,
			      height > VGA_ROWS ? height : (SHORT)VGA_ROWS};
		if (size.X != now.dwSize.X || size.Y != now.dwSize.Y)
			set_size(screen, size, window_at(width, height));
	}
	CONSOLE_SCREEN_BUFFER_INFOEX colours = {};
	colours.cbSize = sizeof colours;
	if (GetConsoleScreenBufferInfoEx(screen, &colours)) {
		for (int i = 0; i < 16; i++)
			colours.ColorTable[i] = colour_ref(vga_colours[i]);
		colours.wAttributes = 0x07;
		SetConsoleScreenBufferInfoEx(screen, &colours);
	}
	// Setting the colours sets the window as well, read back one cell
	// smaller on some consoles: it is placed afresh after them.
	place_window();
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

void console_screen::place_window()
{
	CONSOLE_SCREEN_BUFFER_INFO now;
	if (!screen || !GetConsoleScreenBufferInfo(screen, &now))
		return;
	SMALL_RECT window =
		window_at(now.srWindow.Right - now.srWindow.Left + 1, now.srWindow.Bottom - now.srWindow.Top + 1);
	if (!same_window(window, now.srWindow))
		SetConsoleWindowInfo(screen, TRUE, &window);
}

void console_screen::show(const console_cells &cells)
{
	if (!screen)
		return;
	int first = 0, last = VGA_ROWS - 1;
	if (!shown_valid || changed_rows(shown, cells, first, last)) {
		SMALL_RECT rows = {0, (SHORT)first, VGA_COLUMNS - 1, (SHORT)last};
		WriteConsoleOutputW(screen, &cells.cells[0][0], {VGA_COLUMNS, VGA_ROWS}, {0, (SHORT)first}, &rows);
	}
	bool cursor = cells.cursor_row >= 0;
	if (cursor)
		SetConsoleCursorPosition(screen, {(SHORT)cells.cursor_column, (SHORT)cells.cursor_row});
	if ((int)cursor != cursor_shown) {
		CONSOLE_CURSOR_INFO info = saved_cursor;
		info.bVisible = cursor;
		SetConsoleCursorInfo(screen, &info);
		cursor_shown = cursor;
	}
	shown = cells;
	shown_valid = true;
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
		// the window's cells are written changed, then as they are.
		const SMALL_RECT &window = saved.srWindow;
		COORD size = {(SHORT)(window.Right - window.Left + 1), (SHORT)(window.Bottom - window.Top + 1)};
		std::vector<CHAR_INFO> kept((size_t)size.X * size.Y), blank((size_t)size.X * size.Y);
		SMALL_RECT area = window;
		if (ReadConsoleOutputW(user, kept.data(), size, {0, 0}, &area)) {
			for (CHAR_INFO &cell : blank) {
				cell.Char.UnicodeChar = L' ';
				cell.Attributes = 0;
			}
			for (size_t i = 0; i < kept.size(); i++) {
				if (kept[i].Char.UnicodeChar == L' ' && kept[i].Attributes == 0)
					blank[i].Char.UnicodeChar = L'.';
			}
			area = window;
			WriteConsoleOutputW(user, blank.data(), size, {0, 0}, &area);
			area = window;
			WriteConsoleOutputW(user, kept.data(), size, {0, 0}, &area);
		}
		SetConsoleCursorPosition(user, saved.dwCursorPosition);
	}
	CloseHandle(user);
	user = nullptr;
}
