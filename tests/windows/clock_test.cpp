// The machine's clock on Windows: moments that only go forward, sleeps that
// never end before their moment, and a waiting break that ends one at once.
#include <gtest/gtest.h>

#include "clock.h"
#include "exit_status.h"
#include "keyboard_break.h"

namespace {

TEST(WindowsClock, SleepsEndAtTheirMomentOrLater)
{
	const clock_ns spans[] = {-1000000, 0, 1, 500000, 1000000, 5000000, 20000000};
	for (clock_ns span : spans) {
		SCOPED_TRACE(span);
		clock_ns due = monotonic_ns() + span;
		sleep_until_ns(due);
		clock_ns woke = monotonic_ns();
		EXPECT_GE(woke, due);
	}
}

TEST(WindowsClock, AWaitingBreakEndsASleepAtOnce)
{
	break_request(EXIT_BREAK);
	clock_ns start = monotonic_ns();
	// Ten seconds on: a sleep that waits for it out is a hang, not a slow machine.
	sleep_until_ns(start + 10000000000);
	EXPECT_LT(monotonic_ns() - start, 5000000000);
	EXPECT_EQ(break_take(), EXIT_BREAK);
}

}   // namespace
