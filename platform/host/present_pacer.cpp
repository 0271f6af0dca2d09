#include "present_pacer.h"

#include "pacer.h"

#define SLOWEST_SYNCED_HZ 40
#define VGA_MILLIHERTZ 70086

void present_pacer_start(present_pacer &pacer, bool claims_sync, int refresh_hz)
{
	pacer = present_pacer{};
	pacer.synced = claims_sync && refresh_hz >= SLOWEST_SYNCED_HZ;
	if (!pacer.synced)
		return;
	pacer.refresh_ns = 1000000000 / refresh_hz;
	// The whole number nearest refresh_hz / 70.086.
	pacer.refreshes_per_frame = (int)((2000LL * refresh_hz + VGA_MILLIHERTZ) / (2LL * VGA_MILLIHERTZ));
	if (pacer.refreshes_per_frame < 1)
		pacer.refreshes_per_frame = 1;
}

int64_t present_pacer_when(present_pacer &pacer, int64_t now)
{
	if (pacer.synced) {
		if (!pacer.presented)
			return now;
		// Half a refresh before the k-th: the present then waits for that one, with room for a late wake.
		return pacer.last_present + pacer.refresh_ns * pacer.refreshes_per_frame - pacer.refresh_ns / 2;
	}
	if (!pacer.timer_started) {
		pacer.timer_started = true;
		pacer.due = now;
	}
	// A run that has fallen more than a frame behind (a pause, a slow host) starts afresh from now
	// rather than rushing frames to catch up.
	int64_t at = now > pacer.due + VGA_FRAME_NS ? now : pacer.due;
	pacer.due = at + VGA_FRAME_NS;
	return at;
}

bool present_pacer_returned(present_pacer &pacer, int64_t now)
{
	bool switched = false;
	if (pacer.synced && pacer.presents < PRESENT_PROBE_PRESENTS) {
		// Presents that wait come back k refreshes apart; ones that do not, half a refresh sooner.
		int64_t waited_ns = pacer.refresh_ns * pacer.refreshes_per_frame - pacer.refresh_ns / 4;
		if (pacer.presented && now - pacer.last_present < waited_ns)
			pacer.quick_presents++;
		if (++pacer.presents == PRESENT_PROBE_PRESENTS && pacer.quick_presents > PRESENT_PROBE_PRESENTS / 2) {
			pacer.synced = false;
			pacer.timer_started = true;
			pacer.due = now + VGA_FRAME_NS;
			switched = true;
		}
	}
	pacer.last_present = now;
	pacer.presented = true;
	return switched;
}
