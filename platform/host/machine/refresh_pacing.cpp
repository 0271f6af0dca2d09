#include "refresh_pacing.h"

#include "pacer.h"
#include "vga.h"

// Below this the display's rate says too little to pace by.
#define LOWEST_REFRESH_RATE 40

void pacing_start(refresh_pacing &pacing, bool presents_synced, int refresh_rate)
{
	pacing = refresh_pacing{};
	if (!presents_synced || refresh_rate < LOWEST_REFRESH_RATE)
		return;
	pacing.synced = true;
	pacing.refresh_ns = 1000000000 / refresh_rate;
	// The whole number nearest refresh_rate / VGA_FRAME_RATE, in whole numbers of millihertz.
	const int64_t vga_millihertz = (int64_t)(VGA_FRAME_RATE * 1000 + 0.5);
	pacing.refreshes_per_frame = (int)((2000 * (int64_t)refresh_rate + vga_millihertz) / (2 * vga_millihertz));
	if (pacing.refreshes_per_frame < 1)
		pacing.refreshes_per_frame = 1;
}

int64_t pacing_present_due(refresh_pacing &pacing, int64_t now)
{
	if (pacing.synced) {
		if (!pacing.presented)
			return now;
		// Half a refresh before the k-th: the present then waits for that one, with room for a late
		// wake. Presents that do not wait come this often too, while the probe finds them out.
		return pacing.last_present + pacing.refresh_ns * pacing.refreshes_per_frame - pacing.refresh_ns / 2;
	}
	if (!pacing.timer_started) {
		pacing.timer_started = true;
		pacing.due = now;
	}
	int64_t at = pacing_frame_moment(pacing.due, now);
	pacing.due = at + VGA_FRAME_NS;
	return at;
}

bool pacing_presented(refresh_pacing &pacing, int64_t now)
{
	if (pacing.synced && pacing.presents < SYNC_PROBE_PRESENTS) {
		// Presents that wait come back k refreshes apart; ones that do not, half a refresh sooner.
		int64_t waited_ns = pacing.refresh_ns * pacing.refreshes_per_frame - pacing.refresh_ns / 4;
		if (pacing.presented && now - pacing.last_present < waited_ns)
			pacing.quick_presents++;
		if (++pacing.presents == SYNC_PROBE_PRESENTS && pacing.quick_presents > SYNC_PROBE_PRESENTS / 2) {
			pacing.synced = false;
			pacing.timer_started = true;
			pacing.due = now + VGA_FRAME_NS;
		}
	}
	pacing.last_present = now;
	pacing.presented = true;
	return pacing.synced;
}
