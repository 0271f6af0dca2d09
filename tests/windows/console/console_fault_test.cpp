// A fault nothing catches, with the console taken over, still gives the
// console back, its title too, before Windows ends the process: the test runs itself again
// in the same console (ctest runs it in one, under script), faulting there.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "console_frontend.h"

namespace {

#define FAULT_CHILD L"QUORLA_CONSOLE_FAULT_CHILD"

struct console_state {
	CONSOLE_SCREEN_BUFFER_INFOEX info;
	CONSOLE_CURSOR_INFO cursor;
	DWORD input_mode;
	std::wstring title;
};

console_state active_state()
{
	console_state state = {};
	HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				 OPEN_EXISTING, 0, nullptr);
	state.info.cbSize = sizeof state.info;
	EXPECT_TRUE(GetConsoleScreenBufferInfoEx(out, &state.info));
	EXPECT_TRUE(GetConsoleCursorInfo(out, &state.cursor));
	CloseHandle(out);
	EXPECT_TRUE(GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &state.input_mode));
	wchar_t title[1024] = {};
	GetConsoleTitleW(title, sizeof title / sizeof title[0]);
	state.title = title;
	return state;
}

LONG WINAPI end_at_fault(EXCEPTION_POINTERS *)
{
	return EXCEPTION_EXECUTE_HANDLER;
}

TEST(ConsoleFault, AFaultGivesTheConsoleBack)
{
	if (GetEnvironmentVariableW(FAULT_CHILD, nullptr, 0) > 0) {
		// The filter set before the frontend's has the process end with the
		// fault's code, rather than start a debugger (wine's waits in a window).
		SetUnhandledExceptionFilter(end_at_fault);
		frontend *console = console_frontend();
		ASSERT_TRUE(console && console->open());
		*(volatile int *)nullptr = 1;
		FAIL() << "no fault";
	}
	DWORD mode;
	if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
		GTEST_SKIP() << "no console: ctest's ConsoleFault.in_a_console runs this in one";
	SetConsoleTitleW(L"the console's own title");
	console_state before = active_state();
	HANDLE user = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				  OPEN_EXISTING, 0, nullptr);

	wchar_t self[MAX_PATH];
	ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
	std::wstring command = std::wstring(L"\"") + self + L"\" --gtest_filter=ConsoleFault.*";
	SetEnvironmentVariableW(FAULT_CHILD, L"1");
	STARTUPINFOW startup = {};
	startup.cb = sizeof startup;
	PROCESS_INFORMATION child = {};
	ASSERT_TRUE(
		CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child));
	SetEnvironmentVariableW(FAULT_CHILD, nullptr);
	ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
	DWORD status = 0;
	GetExitCodeProcess(child.hProcess, &status);
	CloseHandle(child.hProcess);
	CloseHandle(child.hThread);
	EXPECT_EQ(status, (DWORD)EXCEPTION_ACCESS_VIOLATION);

	console_state after = active_state();
	EXPECT_EQ(after.info.dwSize.X, before.info.dwSize.X);
	EXPECT_EQ(after.info.dwSize.Y, before.info.dwSize.Y);
	EXPECT_EQ(memcmp(&after.info.srWindow, &before.info.srWindow, sizeof before.info.srWindow), 0);
	EXPECT_EQ(memcmp(after.info.ColorTable, before.info.ColorTable, sizeof before.info.ColorTable), 0);
	EXPECT_EQ(after.cursor.bVisible, before.cursor.bVisible);
	EXPECT_EQ(after.input_mode, before.input_mode);
	EXPECT_TRUE(after.title == before.title);
	// The user's buffer is the active one again: a cell written to it is the active buffer's.
	CHAR_INFO mark = {};
	mark.Char.UnicodeChar = L'Q';
	mark.Attributes = 0x5A;
	SMALL_RECT cell = {0, 0, 0, 0};
	ASSERT_TRUE(WriteConsoleOutputW(user, &mark, {1, 1}, {0, 0}, &cell));
	CloseHandle(user);
	HANDLE active = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
				    nullptr, OPEN_EXISTING, 0, nullptr);
	CHAR_INFO shown = {};
	cell = {0, 0, 0, 0};
	ASSERT_TRUE(ReadConsoleOutputW(active, &shown, {1, 1}, {0, 0}, &cell));
	CloseHandle(active);
	EXPECT_EQ(shown.Char.UnicodeChar, L'Q');
	EXPECT_EQ(shown.Attributes, 0x5A);
}

}   // namespace
