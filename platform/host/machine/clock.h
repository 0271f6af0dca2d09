// The host's one clock: moments and spans in nanoseconds of the monotonic
// clock, and a sleep until a moment that a break cuts short.
#ifndef QUORLA_HOST_CLOCK_H
#define QUORLA_HOST_CLOCK_H

#include <stdint.h>
#include <time.h>

// A moment of the monotonic clock, or a span between two, in nanoseconds.
typedef int64_t clock_ns;

// Now, on the monotonic clock.
clock_ns monotonic_ns();

// The moment as the timespec that POSIX calls take.
struct timespec clock_timespec(clock_ns moment);

// The timespec a POSIX call gave, as a moment.
clock_ns clock_from_timespec(const struct timespec &t);

// Sleeps until that moment of the monotonic clock, or until a break is asked for.
void sleep_until_ns(clock_ns due);

#endif
