// The window's frame pacing against simulated displays: ones whose presents
// wait for a refresh at common rates, one that claims to and does not, and
// one that never claimed to.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "vga.h"
#include "refresh_pacing.h"

namespace {

const int64_t MS = 1000000;

// A display refreshing every period_ns from phase_ns on. A synced present
// asked for at t comes back at the next refresh, which shows its frame; one
// that does not sync comes back at once.
struct simulated_display {
	int64_t period_ns;
	int64_t phase_ns;
	bool syncs;

	int64_t present(int64_t t, int64_t &refresh) const
	{
		if (!syncs) {
			refresh = -1;
			return t + MS / 10;
		}
		refresh = (t - phase_ns) / period_ns + 1;
		return phase_ns + refresh * period_ns;
	}
};

struct presented_frame {
	int64_t at;        // when its present came back
	int64_t refresh;   // the refresh that showed it; -1 where presents do not wait
	bool switched;     // this present put the pacing on the timer
};

const int PAUSED_FRAME = 120;
const int64_t PAUSE_NS = 700 * MS;

// Runs frames as the window does: draw, wait for the pacer's moment, present,
// look at the events. Wakes come late by up to a quarter refresh, and the run
// stands still once, as in a pause.
std::vector<presented_frame> run_frames(refresh_pacing &pacer, const simulated_display &display, int frames)
{
	std::vector<presented_frame> shown;
	int64_t now = 5 * MS;
	uint32_t jitter = 12345;
	for (int frame = 0; frame < frames; frame++) {
		if (frame == PAUSED_FRAME)
			now += PAUSE_NS;
		now += MS;   // drawing
		int64_t at = pacing_present_due(pacer, now);
		if (at > now) {
			jitter = jitter * 1103515245u + 12345u;
			now = at + (int64_t)(jitter >> 16) % (display.period_ns / 4);
		}
		presented_frame f;
		now = display.present(now, f.refresh);
		f.at = now;
		bool synced = pacer.synced;
		f.switched = !pacing_presented(pacer, now) && synced;
		shown.push_back(f);
		now += MS / 5;   // the window's events
	}
	return shown;
}

struct synced_case {
	int hz;
	int refreshes_per_frame;
};

class SyncedDisplay : public testing::TestWithParam<synced_case> {};

TEST_P(SyncedDisplay, EveryFrameShownOnceEveryKRefreshes)
{
	const synced_case &c = GetParam();
	simulated_display display = {1000000000 / c.hz, 3 * MS, true};
	refresh_pacing pacer;
	pacing_start(pacer, true, c.hz);
	EXPECT_EQ(pacer.refreshes_per_frame, c.refreshes_per_frame);

	std::vector<presented_frame> shown = run_frames(pacer, display, 300);
	EXPECT_TRUE(pacer.synced);
	for (size_t i = 1; i < shown.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_FALSE(shown[i].switched);
		// Across the pause the frame waits longer; never does one share a refresh with another.
		if (i == PAUSED_FRAME)
			EXPECT_GT(shown[i].refresh - shown[i - 1].refresh, c.refreshes_per_frame);
		else
			EXPECT_EQ(shown[i].refresh - shown[i - 1].refresh, c.refreshes_per_frame);
	}
}

INSTANTIATE_TEST_SUITE_P(Rates, SyncedDisplay,
			 testing::ValuesIn(std::vector<synced_case>{{60, 1}, {75, 1}, {120, 2}, {144, 2}, {240, 3}}),
			 [](const testing::TestParamInfo<synced_case> &info) {
				 return std::to_string(info.param.hz) + "Hz";
			 });

// After the switch, and where presents never claimed to wait, frames keep to
// a 70.086 Hz schedule: each no earlier than its moment, and no later than a
// late wake, so that nothing drifts; after the pause the schedule starts afresh.
void expect_timer_from(const std::vector<presented_frame> &shown, size_t first, int64_t lateness_ns)
{
	size_t anchor = first;
	for (size_t i = first + 1; i < shown.size(); i++) {
		SCOPED_TRACE(i);
		if (i == PAUSED_FRAME) {
			anchor = i;
			continue;
		}
		int64_t late = shown[i].at - shown[anchor].at - (int64_t)(i - anchor) * VGA_FRAME_NS;
		EXPECT_GE(late, -lateness_ns);
		EXPECT_LE(late, lateness_ns);
	}
}

TEST(UnsyncedDisplay, ClaimedSyncFoundOutAfterTheProbeThenTheTimer)
{
	simulated_display display = {1000000000 / 60, 0, false};
	refresh_pacing pacer;
	pacing_start(pacer, true, 60);
	std::vector<presented_frame> shown = run_frames(pacer, display, 200);

	EXPECT_FALSE(pacer.synced);
	for (size_t i = 0; i < shown.size(); i++)
		EXPECT_EQ(shown[i].switched, i == SYNC_PROBE_PRESENTS - 1) << i;
	// While it probes, frames still come no faster than two a refresh: no rush at the start.
	for (size_t i = 1; i < SYNC_PROBE_PRESENTS; i++)
		EXPECT_GE(shown[i].at - shown[i - 1].at, display.period_ns / 2) << i;
	expect_timer_from(shown, SYNC_PROBE_PRESENTS - 1, display.period_ns / 4);
}

TEST(UnsyncedDisplay, NoSyncClaimedOrTooSlowARatePacesByTheTimerFromTheStart)
{
	struct start {
		bool claims_sync;
		int hz;
	} starts[] = {{false, 60}, {true, 0}, {true, 30}};
	for (const start &s : starts) {
		SCOPED_TRACE(s.hz);
		simulated_display display = {1000000000 / 60, 0, false};
		refresh_pacing pacer;
		pacing_start(pacer, s.claims_sync, s.hz);
		EXPECT_FALSE(pacer.synced);
		std::vector<presented_frame> shown = run_frames(pacer, display, 200);
		for (const presented_frame &f : shown)
			EXPECT_FALSE(f.switched);
		expect_timer_from(shown, 0, display.period_ns / 4);
	}
}

}
