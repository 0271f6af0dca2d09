/*
 * Paces callers to one VGA frame per wait, sleeping to absolute monotonic deadlines so that work
 * between waits adds no drift.
 */
#include "pacer.h"

#include <errno.h>

#include "brk.h"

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

void pacer_start(frame_pacer &pacer)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	pacer.next = from_ns(to_ns(now) + VGA_FRAME_NS);
	pacer.started = true;
}

void pacer_wait(frame_pacer &pacer)
{
	if (!pacer.started)
		pacer_start(pacer);
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	int64_t due = to_ns(pacer.next);
	// More than one frame late, the schedule restarts from now rather than rushing through missed
	// frames.
	if (to_ns(now) > due + VGA_FRAME_NS) {
		due = to_ns(now);
	} else {
		while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &pacer.next, nullptr) == EINTR) {
			// Returns with next unadvanced; after any other signal the sleep resumes towards the
			// same deadline.
			if (break_pending())
				return;
		}
	}
	pacer.next = from_ns(due + VGA_FRAME_NS);
}
