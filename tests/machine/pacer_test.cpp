// The pacing rule every real-time frontend keeps: frames at their moments, and
// a run fallen behind starts afresh instead of rushing to catch up.
#include <gtest/gtest.h>

#include "pacer.h"

namespace {

TEST(Pacer, AFrameIsShownAtItsMomentUnlessTheRunIsMoreThanAFrameBehind)
{
	const clock_ns due = 1000000000;
	struct moment_case {
		clock_ns now;
		clock_ns shown;
	};
	const moment_case cases[] = {
		{due - VGA_FRAME_NS, due},   // early: wait for it
		{due, due},
		{due + VGA_FRAME_NS, due},                          // a frame late: still paced from where it was due
		{due + VGA_FRAME_NS + 1, due + VGA_FRAME_NS + 1},   // further: afresh from now
		{due + 1000000000, due + 1000000000},               // a pause of a second
	};
	for (const moment_case &c : cases) {
		SCOPED_TRACE(c.now - due);
		EXPECT_EQ(pacing_frame_moment(due, c.now), c.shown);
	}
}

}
