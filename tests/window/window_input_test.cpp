// The blink while the window waits for a key: the frame a real-time clock has
// reached, and how long until the picture's blink phase next changes.
#include <gtest/gtest.h>

#include "picture.h"
#include "vga.h"
#include "window_input.h"

namespace {

TEST(WindowInput, BlinkGoesOnInRealTimeWhileTheClockStandsStill)
{
	const int64_t since = 5000000000;
	struct wait_case {
		uint64_t frame;
		int64_t elapsed_ns;
		uint64_t now_frame;
		int timeout_ms;   // until the first frame of the next phase, rounded up
	} cases[] = {
		{0, 0, 0, 115},   // 8 frames of 14.27 ms
		{7, 0, 7, 15},
		{8, 0, 8, 115},
		{3, VGA_FRAME_NS * 4, 7, 15},
		{3, VGA_FRAME_NS * 5, 8, 115},
		{3, VGA_FRAME_NS * 5 - 1, 7, 1},   // a nanosecond before the change: at least a millisecond
		{100, (int64_t)VGA_FRAME_NS * 1000, 1100, 58},
	};
	for (const wait_case &c : cases) {
		SCOPED_TRACE(testing::Message() << "frame " << c.frame << " after " << c.elapsed_ns << " ns");
		blink_wait wait = blink_wait_at(c.frame, since, since + c.elapsed_ns);
		EXPECT_EQ(wait.frame, c.now_frame);
		EXPECT_EQ(wait.timeout_ms, c.timeout_ms);
		// The frame the wait ends at is of the next phase; one a millisecond sooner is not.
		blink_wait then =
			blink_wait_at(c.frame, since, since + c.elapsed_ns + (int64_t)wait.timeout_ms * 1000000);
		EXPECT_EQ(then.frame, picture_next_phase(c.now_frame));
		if (wait.timeout_ms > 1) {
			blink_wait sooner = blink_wait_at(
				c.frame, since, since + c.elapsed_ns + (int64_t)(wait.timeout_ms - 1) * 1000000);
			EXPECT_EQ(picture_phase(sooner.frame), picture_phase(c.now_frame));
		}
	}
}

}
