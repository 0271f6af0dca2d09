#include <stdlib.h>
#include <windows.h>

#include "exit_status.h"
#include "keyboard_break.h"
#include "windows_host.h"

HANDLE break_wake_event()
{
	// Reset by the wait it ends, so that a sleep after the break was taken sleeps.
	static HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
	return wake;
}

// Set once the process ends, for a close of the console to wait for.
static HANDLE ended;

static void on_exit()
{
	SetEvent(ended);
}

// Runs on a thread of its own that Windows starts for each event.
static BOOL WINAPI on_console_control(DWORD event)
{
	switch (event) {
	case CTRL_C_EVENT:
	case CTRL_BREAK_EVENT:
		break_from_outside(EXIT_BREAK);
		SetEvent(break_wake_event());
		return TRUE;
	case CTRL_CLOSE_EVENT:
	case CTRL_LOGOFF_EVENT:
	case CTRL_SHUTDOWN_EVENT:
		// Windows ends the process as soon as this returns (or 5 s on): the
		// wait lets the machine take the break and the frontend give back
		// what it changed first.
		break_from_outside(EXIT_BREAK);
		SetEvent(break_wake_event());
		WaitForSingleObject(ended, 4000);
		return TRUE;
	default:
		return FALSE;
	}
}

void break_install()
{
	break_wake_event();
	ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
	atexit(on_exit);
	SetConsoleCtrlHandler(on_console_control, TRUE);
}

void break_end_by_signal(int)
{
	// No signals end a Windows process: its exit status says it all.
}
