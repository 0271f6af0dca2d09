// Runs a program in this console, as a user's shell would, and writes to a
// file what the console was before it and after it: the screen buffer's size
// and window, its colours, the cursor, the input and output modes, and the
// program's exit status. Before the program it writes a line of its own on
// the console, which must still be there after it. With --keys-from-stdin,
// the program's standard input is a pipe of Windows' own that this one's
// standard input is copied into as it comes (wine's pipes of the system's
// own cannot be looked into, which a program that reads keys needs).
//   run_in_console STATE_FILE [--keys-from-stdin] PROGRAM [ARG...]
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
	return text + "\n";
}

// The console's Ctrl-C and Ctrl-Break are the program's to take; this process outlives it to tell its status.
BOOL WINAPI outlive_break(DWORD event)
{
	return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// Copies this process's standard input into the pipe handle given, until either ends.
DWORD WINAPI copy_keys(void *pipe)
{
	char buffer[256];
	DWORD got, put;
	while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
		if (!WriteFile((HANDLE)pipe, buffer, got, &put, nullptr))
			break;
	}
	CloseHandle((HANDLE)pipe);
	return 0;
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
	bool keys_from_stdin = argc > 2 && wcscmp(argv[2], L"--keys-from-stdin") == 0;
	if (argc < (keys_from_stdin ? 4 : 3)) {
		fprintf(stderr, "usage: run_in_console STATE_FILE [--keys-from-stdin] PROGRAM [ARG...]\n");
		return 2;
	}
	FILE *state = _wfopen(argv[1], L"wb");
	if (!state)
		return 2;
	SetConsoleCtrlHandler(outlive_break, TRUE);
	const wchar_t own_line[] = L"a line of the console's own before the run\r\n";
	DWORD written;
	WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), own_line, (DWORD)wcslen(own_line), &written, nullptr);
	fputs(state_line("before").c_str(), state);
	fflush(state);

	std::wstring command = command_after(GetCommandLineW(), keys_from_stdin ? 3 : 2);
	STARTUPINFOW startup = {};
	startup.cb = sizeof startup;
	HANDLE keys_read = nullptr, keys_write = nullptr;
	if (keys_from_stdin) {
		SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
		if (!CreatePipe(&keys_read, &keys_write, &inherited, 0))
			return 2;
		SetHandleInformation(keys_write, HANDLE_FLAG_INHERIT, 0);
		startup.dwFlags = STARTF_USESTDHANDLES;
		startup.hStdInput = keys_read;
		startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
		startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
	}
	PROCESS_INFORMATION process = {};
	if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
		fprintf(state, "cannot run: error %lu\n", GetLastError());
		fclose(state);
		return 2;
	}
	if (keys_from_stdin) {
		CloseHandle(keys_read);
		CloseHandle(CreateThread(nullptr, 0, copy_keys, keys_write, 0, nullptr));
	}
	WaitForSingleObject(process.hProcess, INFINITE);
	DWORD status = 0;
	GetExitCodeProcess(process.hProcess, &status);
	fputs(state_line("after").c_str(), state);
	fprintf(state, "status %lu\n", status);
	fclose(state);
	return 0;
}
