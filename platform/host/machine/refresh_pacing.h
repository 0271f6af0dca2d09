// Pacing a screen's frames by the display's refresh, for the window and the web
// page alike: one emulated frame per k refreshes, k the whole number nearest the
// refresh rate / 70.086, where presents wait for the display; a 70.086 Hz timer
// everywhere else. It sees only the moments it is asked at and the moments
// presents return, so that a simulated display drives it as a real one does.
#ifndef QUORLA_HOST_REFRESH_PACING_H
#define QUORLA_HOST_REFRESH_PACING_H

#include <stdint.h>

// Presents looked at before deciding whether they really wait for the display.
#define SYNC_PROBE_PRESENTS 30

struct refresh_pacing {
	bool synced = false;           // presents wait for a refresh: they pace the frames
	int refreshes_per_frame = 1;   // k
	int64_t refresh_ns = 0;
	int64_t last_present = 0;   // when the last present returned
	bool presented = false;     // there was one
	int presents = 0, quick_presents = 0;
	bool timer_started = false;   // by the timer: due holds the moment the next frame is due
	int64_t due = 0;
};

// Starts pacing: by the refresh when presents are synced to a display of this rate, else by the timer.
void pacing_start(refresh_pacing &pacing, bool presents_synced, int refresh_rate);

// The moment to present the next frame at, asked at now; now or earlier means at once.
int64_t pacing_present_due(refresh_pacing &pacing, int64_t now);

// Notes a present that returned at now. Presents that come back sooner than
// k refreshes after the last show a display that claims sync but does not
// wait (a hidden window, some servers): then pacing turns to the timer, and
// this returns false.
bool pacing_presented(refresh_pacing &pacing, int64_t now);

#endif
