// The console taken over and given back, on the console the test runs in
// (ctest runs it in one, under script): quorla's screen is a buffer of its
// own, 80x25, its cursor hidden, showing the cells written; afterwards the
// user's buffer is active again with its cells, size, window, colours and
// cursor as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <vector>

#include "console_screen.h"

namespace {

struct console_state {
	CONSOLE_SCREEN_BUFFER_INFOEX info;
	CONSOLE_CURSOR_INFO cursor;
	std::vector<CHAR_INFO> cells;   // those of the window
};

// The active screen buffer, whichever it is.
HANDLE active_buffer()
{
	return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			   OPEN_EXISTING, 0, nullptr);
}

console_state state_of(HANDLE buffer)
{
	console_state state = {};
	state.info.cbSize = sizeof state.info;
	EXPECT_TRUE(GetConsoleScreenBufferInfoEx(buffer, &state.info));
	EXPECT_TRUE(GetConsoleCursorInfo(buffer, &state.cursor));
	SMALL_RECT window = state.info.srWindow;
	COORD size = {(SHORT)(window.Right - window.Left + 1), (SHORT)(window.Bottom - window.Top + 1)};
	state.cells.resize((size_t)size.X * size.Y);
	EXPECT_TRUE(ReadConsoleOutputW(buffer, state.cells.data(), size, {0, 0}, &window));
	return state;
}

std::wstring row_text(const console_state &state, int row)
{
	int width = state.info.srWindow.Right - state.info.srWindow.Left + 1;
	std::wstring text;
	for (int column = 0; column < width; column++)
		text += state.cells[(size_t)row * width + column].Char.UnicodeChar;
	return text;
}

bool same_cells(const console_state &a, const console_state &b)
{
	if (a.cells.size() != b.cells.size())
		return false;
	for (size_t i = 0; i < a.cells.size(); i++) {
		if (a.cells[i].Char.UnicodeChar != b.cells[i].Char.UnicodeChar ||
		    a.cells[i].Attributes != b.cells[i].Attributes)
			return false;
	}
	return true;
}

TEST(ConsoleScreen, ShowsOnABufferOfItsOwnAndGivesTheConsoleBack)
{
	HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	DWORD mode;
	if (!GetConsoleMode(out, &mode))
		GTEST_SKIP() << "no console: ctest's ConsoleScreen.in_a_console runs this in one";
	const wchar_t line[] = L"the user's own line\r\n";
	DWORD written;
	WriteConsoleW(out, line, (DWORD)wcslen(line), &written, nullptr);
	console_state before = state_of(out);

	console_screen screen;
	const char *why = "";
	ASSERT_TRUE(screen.take(out, GetStdHandle(STD_INPUT_HANDLE), why)) << why;
	HANDLE shown = active_buffer();
	console_state taken = state_of(shown);
	// A buffer the window's size: the screen at its top left where it holds
	// the screen, else the screen's bottom rows.
	int width = before.info.srWindow.Right - before.info.srWindow.Left + 1;
	int height = before.info.srWindow.Bottom - before.info.srWindow.Top + 1;
	EXPECT_EQ(taken.info.dwSize.X, width);
	EXPECT_EQ(taken.info.dwSize.Y, height);
	EXPECT_EQ(taken.info.srWindow.Left, 0);
	EXPECT_EQ(taken.info.srWindow.Top, 0);
	EXPECT_FALSE(taken.cursor.bVisible);

	console_cells cells = {};
	for (auto &row : cells.cells) {
		for (CHAR_INFO &cell : row) {
			cell.Char.UnicodeChar = L' ';
			cell.Attributes = 0x07;
		}
	}
	const wchar_t text[] = L"quorla \x2591\x2592\x2593";
	for (int i = 0; text[i]; i++) {
		cells.cells[24][i].Char.UnicodeChar = text[i];
		cells.cells[24][i].Attributes = 0x5A;
	}
	cells.cursor_row = -1;
	screen.show(cells);
	console_state drawn = state_of(shown);
	int bottom = height < 25 ? height - 1 : 24;
	EXPECT_EQ(row_text(drawn, bottom).substr(0, 10), std::wstring(L"quorla \x2591\x2592\x2593").substr(0, width));
	EXPECT_EQ(drawn.cells[(size_t)bottom * width].Attributes, 0x5A);
	CloseHandle(shown);

	screen.give_back();
	screen.give_back();   // a second time does nothing
	HANDLE again = active_buffer();
	console_state after = state_of(again);
	CloseHandle(again);
	EXPECT_EQ(after.info.dwSize.X, before.info.dwSize.X);
	EXPECT_EQ(after.info.dwSize.Y, before.info.dwSize.Y);
	EXPECT_EQ(memcmp(&after.info.srWindow, &before.info.srWindow, sizeof before.info.srWindow), 0);
	EXPECT_EQ(memcmp(after.info.ColorTable, before.info.ColorTable, sizeof before.info.ColorTable), 0);
	EXPECT_EQ(after.cursor.bVisible, before.cursor.bVisible);
	EXPECT_EQ(after.cursor.dwSize, before.cursor.dwSize);
	EXPECT_TRUE(same_cells(after, before)) << "the user's cells are not as they were";
}

}   // namespace
