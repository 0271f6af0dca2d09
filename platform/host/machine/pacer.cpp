/*
 * Keeps one due moment per pacer and advances it from the moment chosen, not from waking, so late
 * wakes do not add up.
 */
#include "pacer.h"

clock_ns pacing_frame_moment(clock_ns due, clock_ns now)
{
	return now > due + VGA_FRAME_NS ? now : due;
}

void pacer_start(frame_pacer &pacer)
{
	pacer.next = monotonic_ns() + VGA_FRAME_NS;
	pacer.started = true;
}

void pacer_wait(frame_pacer &pacer)
{
	if (!pacer.started)
		pacer_start(pacer);
	clock_ns now = monotonic_ns();
	clock_ns at = pacing_frame_moment(pacer.next, now);
	if (at > now)
		sleep_until_ns(at);
	pacer.next = at + VGA_FRAME_NS;
}
