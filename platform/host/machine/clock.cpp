#include "clock.h"

#include <errno.h>

#include "keyboard_break.h"

struct timespec clock_timespec(clock_ns moment)
{
	struct timespec t;
	t.tv_sec = (time_t)(moment / 1000000000);
	t.tv_nsec = (long)(moment % 1000000000);
	return t;
}

clock_ns clock_from_timespec(const struct timespec &t)
{
	return (clock_ns)t.tv_sec * 1000000000 + t.tv_nsec;
}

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
