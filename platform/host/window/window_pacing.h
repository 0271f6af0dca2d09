// Pacing the window's frames by the display's refresh: one emulated frame per
// k refreshes, k the whole number nearest the refresh rate / 70.086, where
// presents wait for the display; a 70.086 Hz timer everywhere else.
#ifndef QUORLA_HOST_WINDOW_PACING_H
#define QUORLA_HOST_WINDOW_PACING_H

#include <stdint.h>

struct refresh_pacing {
	bool synced = false;          // presents wait for a refresh: they pace the frames
	int refreshes_per_frame = 1;  // k
	int64_t refresh_ns = 0;
	int64_t last_present = 0;     // when the last present returned; 0 before the first
	int presents = 0, quick_presents = 0;
};

// Starts pacing: by the refresh when presents are synced to a display of this rate, else by the timer.
void pacing_start(refresh_pacing &pacing, bool presents_synced, int refresh_rate);

// The moment to sleep until before the next present, so that the refreshes between frames go by
// without one; 0 when it can come at once.
int64_t pacing_present_due(const refresh_pacing &pacing);

// Notes a present that returned at now. Presents that come back sooner than a
// refresh show a display that claims sync but does not wait (a hidden window,
// some servers): then pacing turns to the timer, and this returns false.
bool pacing_presented(refresh_pacing &pacing, int64_t now);

#endif
