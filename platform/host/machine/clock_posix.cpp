// The clock on POSIX: the monotonic clock, and absolute sleeps on it that a
// signal cuts short.
#include <errno.h>

#include "clock.h"
#include "keyboard_break.h"

clock_ns monotonic_ns()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return clock_from_timespec(now);
}

void sleep_until_ns(clock_ns due)
{
	struct timespec moment = clock_timespec(due);
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) == EINTR) {
		if (break_pending())
			return;
	}
}
