// The keyboard break on Windows: Ctrl-C in the console asks for a break, and
// ends a sleep of the clock at once, as a signal does on POSIX. It needs a
// console: ctest runs it in one (under script, on a terminal of its own).
#include <gtest/gtest.h>
#include <windows.h>

#include "clock.h"
#include "exit_status.h"
#include "keyboard_break.h"

namespace {

TEST(ConsoleBreak, CtrlCEndsASleepWithTheBreaksStatus)
{
	if (!GetConsoleWindow())
		GTEST_SKIP() << "no console: ctest's ConsoleBreak.in_a_console runs this in one";
	break_install();
	clock_ns start = monotonic_ns();
	ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
	// Ten seconds on: a sleep that waits for it out is a hang, not a slow machine.
	sleep_until_ns(start + 10000000000);
	EXPECT_LT(monotonic_ns() - start, 5000000000);
	EXPECT_EQ(break_take(), EXIT_BREAK);
}

}   // namespace
