#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "clock.h"
#include "keyboard_break.h"
#include "windows_host.h"

// mingw-w64's headers before 11 lack it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2
#endif

clock_ns monotonic_ns()
{
	static LARGE_INTEGER frequency;
	if (frequency.QuadPart == 0)
		QueryPerformanceFrequency(&frequency);
	LARGE_INTEGER count;
	QueryPerformanceCounter(&count);
	// In two parts, so that ticks times 10^9 cannot overflow after a long uptime.
	int64_t per_second = frequency.QuadPart;
	return count.QuadPart / per_second * 1000000000 + count.QuadPart % per_second * 1000000000 / per_second;
}

// The high-resolution timer, made once; null where Windows refuses the flag.
static HANDLE frame_timer()
{
	static HANDLE timer =
		CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
	return timer;
}

void sleep_until_ns(clock_ns due)
{
	HANDLE timer = frame_timer();
	HANDLE wake = break_wake_event();
	if (!timer) {
		// No high-resolution timer before Windows 10 1803: waits then keep to
		// a millisecond's grain instead of the 15.6 ms of Sleep's own.
		static bool fine_grain = timeBeginPeriod(1) == TIMERR_NOERROR;
		(void)fine_grain;
	}
	while (!break_pending()) {
		clock_ns left = due - monotonic_ns();
		if (left <= 0)
			return;
		if (timer) {
			LARGE_INTEGER when;
			when.QuadPart = -(left / 100);   // negative: relative, in units of 100 ns
			if (when.QuadPart == 0)
				return;
			SetWaitableTimer(timer, &when, 0, nullptr, nullptr, FALSE);
			HANDLE both[2] = {timer, wake};
			WaitForMultipleObjects(2, both, FALSE, INFINITE);
		} else {
			// Sleep's milliseconds are rounded down: the loop sleeps the rest.
			DWORD ms = (DWORD)(left / 1000000);
			WaitForSingleObject(wake, ms);
		}
	}
}
