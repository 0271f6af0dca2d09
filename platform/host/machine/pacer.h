// Real-time frame pacing at the VGA text mode's 70.086 Hz, for frontends
// whose presents are not synced to a display.
#ifndef QUORLA_HOST_PACER_H
#define QUORLA_HOST_PACER_H

#include <stdint.h>
#include <time.h>

#include "vga.h"

struct frame_pacer {
	struct timespec next;   // the moment the next frame is due
	bool started;
};

// Nanoseconds of the monotonic clock.
int64_t monotonic_ns();

// Sleeps until that moment of the monotonic clock, or until a break is asked for.
void sleep_until_ns(int64_t due);

// Starts pacing from now.
void pacer_start(frame_pacer &pacer);

// Sleeps until the next frame is due, or a break is asked for. A run that
// has fallen more than a frame behind (a pause, a slow host) starts afresh
// from now rather than rushing frames to catch up.
void pacer_wait(frame_pacer &pacer);

#endif
