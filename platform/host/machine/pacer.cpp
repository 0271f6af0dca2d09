#include "pacer.h"

#include <errno.h>

#include "keyboard_break.h"

static int64_t to_ns(const struct timespec &t)
{
	return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static struct timespec from_ns(int64_t ns)
{
	struct timespec t;
	t.tv_sec = (time_t)(ns / 1000000000);
	t.tv_nsec = (long)(ns % 1000000000);
	return t;
}

int64_t monotonic_ns()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return to_ns(now);
}

void sleep_until_ns(int64_t due)
{
	struct timespec moment = from_ns(due);
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) == EINTR) {
		if (break_pending())
			return;
	}
}

void pacer_start(frame_pacer &pacer)
{
	pacer.next = from_ns(monotonic_ns() + VGA_FRAME_NS);
	pacer.started = true;
}

void pacer_wait(frame_pacer &pacer)
{
	if (!pacer.started)
		pacer_start(pacer);
	int64_t now = monotonic_ns();
	int64_t due = to_ns(pacer.next);
	if (now > due + VGA_FRAME_NS)
		due = now;
	else
		sleep_until_ns(due);
	pacer.next = from_ns(due + VGA_FRAME_NS);
}
