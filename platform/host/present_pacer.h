// When the window presents each emulated frame: one frame every k refreshes
// of a display whose presents wait for its refresh (k the whole number
// nearest the refresh rate / 70.086, at least 1), else by a 70.086 Hz timer.
// It sees only the moments it is asked at and the moments presents return,
// so a simulated display can drive it as a real one does.
#ifndef QUORLA_HOST_PRESENT_PACER_H
#define QUORLA_HOST_PRESENT_PACER_H

#include <stdint.h>

// Presents looked at before deciding whether they really wait for the display.
#define PRESENT_PROBE_PRESENTS 30

struct present_pacer {
	bool synced;               // presents wait for the display's refresh
	int refreshes_per_frame;   // k
	int64_t refresh_ns;
	int64_t last_present;      // when the last present returned
	bool presented;            // there was one
	int presents, quick_presents;   // while probing
	int64_t due;               // by the timer: when the next frame is due
	bool timer_started;
};

// Paces by the refresh of a display at refresh_hz when its presents claim to
// wait for it; by the timer when they do not, or the rate is unknown (0) or below 40 Hz.
void present_pacer_start(present_pacer &pacer, bool claims_sync, int refresh_hz);

// The moment the next frame is to be presented at, asked at now: now or earlier means at once.
int64_t present_pacer_when(present_pacer &pacer, int64_t now);

// A present returned at now. True when this shows that presents do not wait
// for the display after all: from now on the timer paces.
bool present_pacer_returned(present_pacer &pacer, int64_t now);

#endif
