// Runs a program in this console, as a user's shell would, and writes to a
// file what the console was before it and after it: the screen buffer's size
// and window, its colours, the cursor, the input and output modes, the
// title, and the program's exit status. Before the program it gives the
// console a title and writes a line of its own on it, which must still be
// there after it. The program's standard handles are this one's. With
// --ctrl-break, Ctrl-Break is typed into the console once the program has
// made a screen buffer of its own active (its cursor hidden).
//   run_in_console STATE_FILE [--ctrl-break] PROGRAM [ARG...]
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

namespace {

std::string state_line(const char *when)
{
	HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				 OPEN_EXISTING, 0, nullptr);
	HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				OPEN_EXISTING, 0, nullptr);
	CONSOLE_SCREEN_BUFFER_INFOEX info = {};
	info.cbSize = sizeof info;
	CONSOLE_CURSOR_INFO cursor = {};
	DWORD out_mode = 0, in_mode = 0;
	bool known = GetConsoleScreenBufferInfoEx(out, &info) && GetConsoleCursorInfo(out, &cursor) &&
		     GetConsoleMode(out, &out_mode) && GetConsoleMode(in, &in_mode);
	CloseHandle(out);
	CloseHandle(in);
	if (!known)
		return std::string(when) + " no console\n";
	char line[512];
	int length =
		snprintf(line, sizeof line, "%s size %dx%d window %d,%d-%d,%d cursor %lu %s modes %lx %lx colours",
			 when, info.dwSize.X, info.dwSize.Y, info.srWindow.Left, info.srWindow.Top, info.srWindow.Right,
			 info.srWindow.Bottom, cursor.dwSize, cursor.bVisible ? "shown" : "hidden", out_mode, in_mode);
	std::string text(line, (size_t)length);
	for (COLORREF colour : info.ColorTable) {
		snprintf(line, sizeof line, " %06lx", colour);
		text += line;
	}
	wchar_t title[1024] = {};
	GetConsoleTitleW(title, sizeof title / sizeof title[0]);
	char utf8[4096] = {};
	WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
	return text + " title \"" + utf8 + "\"\n";
}

// The console's Ctrl-C and Ctrl-Break are the program's to take; this process outlives it to tell its status.
BOOL WINAPI outlive_break(DWORD event)
{
	return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// True once the active screen buffer hides its cursor, which the user's does not.
bool cursor_hidden()
{
	HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				 OPEN_EXISTING, 0, nullptr);
	CONSOLE_CURSOR_INFO cursor = {};
	bool hidden = GetConsoleCursorInfo(out, &cursor) && !cursor.bVisible;
	CloseHandle(out);
	return hidden;
}

// Puts Ctrl-Break into the console's input, pressed and let go, as the keyboard would.
void type_ctrl_break()
{
	HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				OPEN_EXISTING, 0, nullptr);
	INPUT_RECORD keys[2] = {};
	for (int i = 0; i < 2; i++) {
		keys[i].EventType = KEY_EVENT;
		KEY_EVENT_RECORD &key = keys[i].Event.KeyEvent;
		key.bKeyDown = i == 0;
		key.wRepeatCount = 1;
		key.wVirtualKeyCode = VK_CANCEL;
		key.wVirtualScanCode = 0x46;
		key.uChar.UnicodeChar = 3;
		key.dwControlKeyState = LEFT_CTRL_PRESSED | ENHANCED_KEY;
	}
	DWORD written;
	WriteConsoleInputW(in, keys, 2, &written);
	CloseHandle(in);
}

// The command line after this program's first arguments, as it was typed.
const wchar_t *command_after(const wchar_t *line, int arguments)
{
	for (int skip = 0; skip < arguments; skip++) {
		bool quoted = false;
		while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
			if (*line == L'"')
				quoted = !quoted;
			line++;
		}
		while (*line == L' ' || *line == L'\t')
			line++;
	}
	return line;
}

}

int wmain(int argc, wchar_t **argv)
{
	bool ctrl_break = argc > 2 && wcscmp(argv[2], L"--ctrl-break") == 0;
	if (argc < (ctrl_break ? 4 : 3)) {
		fprintf(stderr, "usage: run_in_console STATE_FILE [--ctrl-break] PROGRAM [ARG...]\n");
		return 2;
	}
	FILE *state = _wfopen(argv[1], L"wb");
	if (!state)
		return 2;
	SetConsoleCtrlHandler(outlive_break, TRUE);
	SetConsoleTitleW(L"the console's own title");
	const wchar_t own_line[] = L"a line of the console's own before the run\r\n";
	DWORD written;
	WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), own_line, (DWORD)wcslen(own_line), &written, nullptr);
	fputs(state_line("before").c_str(), state);
	fflush(state);

	std::wstring command = command_after(GetCommandLineW(), ctrl_break ? 3 : 2);
	STARTUPINFOW startup = {};
	startup.cb = sizeof startup;
	PROCESS_INFORMATION process = {};
	if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
		fprintf(state, "cannot run: error %lu\n", GetLastError());
		fclose(state);
		return 2;
	}
	if (ctrl_break) {
		while (!cursor_hidden() && WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
		}
		type_ctrl_break();
	}
	WaitForSingleObject(process.hProcess, INFINITE);
	DWORD status = 0;
	GetExitCodeProcess(process.hProcess, &status);
	fputs(state_line("after").c_str(), state);
	fprintf(state, "status %lu\n", status);
	fclose(state);
	return 0;
}
