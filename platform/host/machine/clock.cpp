/*
 * Converts between nanosecond counts and timespec.
 */
#include "clock.h"

struct timespec clock_timespec(clock_ns moment)
{
	struct timespec t;
	t.tv_sec = (time_t)(moment / 1000000000);
	t.tv_nsec = (long)(moment % 1000000000);
	return t;
}

clock_ns clock_from_timespec(const struct timespec &t)
{
	// Widened before the multiplication, which a 32-bit time_t would overflow.
	return (clock_ns)t.tv_sec * 1000000000 + t.tv_nsec;
}
