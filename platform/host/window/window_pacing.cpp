#include "window_pacing.h"

#include <math.h>

#include "vga.h"

// Presents that return sooner than this share of a refresh are not waiting for it.
#define UNSYNCED_SHARE 0.5
#define SYNC_PROBE_PRESENTS 30
// Below this the display's rate says too little to pace by.
#define LOWEST_REFRESH_RATE 40

void pacing_start(refresh_pacing &pacing, bool presents_synced, int refresh_rate)
{
	pacing = refresh_pacing{};
	if (!presents_synced || refresh_rate < LOWEST_REFRESH_RATE)
		return;
	pacing.synced = true;
	pacing.refresh_ns = (int64_t)(1e9 / refresh_rate);
	pacing.refreshes_per_frame = (int)lround(refresh_rate / VGA_FRAME_RATE);
	if (pacing.refreshes_per_frame < 1)
		pacing.refreshes_per_frame = 1;
}

int64_t pacing_present_due(const refresh_pacing &pacing)
{
	// Every present waits for one refresh; the ones before it are slept through.
	if (!pacing.synced || pacing.refreshes_per_frame <= 1 || pacing.last_present == 0)
		return 0;
	return pacing.last_present + pacing.refresh_ns * (pacing.refreshes_per_frame - 1) + pacing.refresh_ns / 2;
}

bool pacing_presented(refresh_pacing &pacing, int64_t now)
{
	if (pacing.synced && pacing.presents < SYNC_PROBE_PRESENTS) {
		if (pacing.presents > 0 && now - pacing.last_present < (int64_t)(pacing.refresh_ns * UNSYNCED_SHARE))
			pacing.quick_presents++;
		if (++pacing.presents == SYNC_PROBE_PRESENTS && pacing.quick_presents > SYNC_PROBE_PRESENTS / 2)
			pacing.synced = false;
	}
	pacing.last_present = now;
	return pacing.synced;
}
