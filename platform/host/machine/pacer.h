// Real-time frame pacing at the VGA text mode's 70.086 Hz, for frontends
// whose presents are not synced to a display.
#ifndef QUORLA_HOST_PACER_H
#define QUORLA_HOST_PACER_H

#include <stdint.h>

#include "clock.h"
#include "vga.h"

struct frame_pacer {
	clock_ns next;   // the moment the next frame is due
	bool started;
};

// The moment to show a frame due at due, asked at now: due, unless the run
// has fallen more than a frame behind (a pause, a slow host); then now, so
// that it starts afresh rather than rushing frames to catch up. The frame
// after it is due one frame period later.
clock_ns pacing_frame_moment(clock_ns due, clock_ns now);

// Starts pacing from now.
void pacer_start(frame_pacer &pacer);

// Sleeps until the next frame is due, or a break is asked for, by the rule of pacing_frame_moment.
void pacer_wait(frame_pacer &pacer);

#endif
