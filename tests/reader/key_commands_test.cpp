// The key commands: speeds, pauses, and the keys a pause hands on.
#include <gtest/gtest.h>

#include "pc_fixture.h"

namespace {

// Thirty lines: a run without keys takes 56 row cycles.
std::string document()
{
	std::string text;
	for (int i = 0; i < 30; i++)
		text += "line " + std::to_string(i) + "\r\n";
	return text;
}

// The scroll step of each row cycle, read off the preset row scan writes of the trace.
std::vector<int> cycle_steps(const run_result &run)
{
	std::vector<int> steps;
	int first = -1;
	for (const std::string &event : events(run, "crtc 08")) {
		int value = std::stoi(event.substr(8), nullptr, 16);
		if (value != 0 && first < 0)
			first = value;
		if (value == 0) {
			steps.push_back(first < 0 ? 16 : first);
			first = -1;
		}
	}
	return steps;
}

struct key_case {
	const char *name;
	std::vector<timed_key> keys;
	std::vector<int> first_steps;   // the steps of the first row cycles
	size_t cycles;                  // row cycles in all
	std::vector<std::string> key_reads;
	int status;
};

const uint64_t later = 100000;   // a key only a pause can take
const size_t full = 56;

const key_case key_cases[] = {
	{"PlusFiveTimesStopsAt16",
	 {{0, '+'}, {0, '+'}, {0, '+'}, {0, '+'}, {0, '+'}},
	 {1, 2, 4, 8, 16, 16, 16},
	 full,
	 {"key 2b", "key 2b", "key 2b", "key 2b", "key 2b"},
	 0},
	{"MinusAfterPlusAtTheTopHalves16",
	 {{0, '+'}, {0, '+'}, {0, '+'}, {0, '+'}, {0, '+'}, {0, '-'}},
	 {1, 2, 4, 8, 16, 16, 8},
	 full,
	 {"key 2b", "key 2b", "key 2b", "key 2b", "key 2b", "key 2d"},
	 0},
	{"ThreePlusInOneCycleActAtThreeKeyPoints",
	 {{1, '+'}, {2, '+'}, {3, '+'}},
	 {1, 2, 4, 8, 8},
	 full,
	 {"key 2b", "key 2b", "key 2b"},
	 0},
	{"MinusHalvesThenPausesAtStep1",
	 {{0, '+'}, {0, '-'}, {0, '-'}, {later, 'x'}},
	 {1, 2, 1, 1, 1},
	 full,
	 {"key 2b", "key 2d", "key 2d", "key 78"},
	 0},
	{"SpaceDropsTheResumingKeyEvenEsc", {{0, ' '}, {later, 0x1b}}, {1, 1}, full, {"key 20", "key 1b"}, 0},
	{"MinusAtStep1ThenEscStopsAtOnce", {{0, '-'}, {later, 0x1b}}, {1}, 1, {"key 2d", "key 1b"}, 0},
	{"MinusAtStep1ThenSpacePausesOnceMore",
	 {{0, '-'}, {later, ' '}, {later, 'q'}},
	 {1, 1},
	 full,
	 {"key 2d", "key 20", "key 71"},
	 0},
	{"EachMinusAtStep1BringsOneRow",
	 {{0, '-'}, {later, '-'}, {later, '-'}, {later, 0x1b}},
	 {1, 1, 1},
	 3,
	 {"key 2d", "key 2d", "key 2d", "key 1b"},
	 0},
	{"OtherKeysAreHeldUntilReplaced", {{0, 'a'}, {20, '+'}}, {1, 1, 2, 2}, full, {"key 61", "key 2b"}, 0},
	{"ExtendedKeyTakesTwoKeyPoints", {{0, 0x00}, {0, 0x1b}}, {1, 1}, 2, {"key 00", "key 1b"}, 0},
	{"EscInTheDrainEndsAfterThatCycle", {{16 * 40, 0x1b}}, {1}, 40, {"key 1b"}, 0},
	{"PauseInTheLastCycleIsWaitedOut", {{16 * full, ' '}, {later, 'z'}}, {1}, full, {"key 20", "key 7a"}, 0},
	{"NoKeyCanEndAPause", {{0, ' '}}, {1}, 1, {"key 20"}, 130},
};

void PrintTo(const key_case &c, std::ostream *os)
{
	*os << c.name;
}

class KeyCommands : public ::testing::TestWithParam<key_case> {};

TEST_P(KeyCommands, StepsCyclesAndKeysRead)
{
	const key_case &c = GetParam();
	run_result run = run_reader(document(), c.keys);
	EXPECT_EQ(run.status, c.status);
	EXPECT_EQ(run.key_points.size(), c.cycles);
	std::vector<int> steps = cycle_steps(run);
	ASSERT_GE(steps.size(), c.first_steps.size());
	EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + c.first_steps.size()), c.first_steps);
	EXPECT_EQ(events(run, "key"), c.key_reads);
	EXPECT_EQ(run.trace.back(), std::to_string(run.key_points.back()) + " exit " + std::to_string(c.status));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCommands, ::testing::ValuesIn(key_cases),
			 [](const auto &info) { return std::string(info.param.name); });

struct step_case {
	int plus_presses;
	std::vector<std::string> writes;   // the preset row scan writes of one row cycle at that step
};

const step_case step_cases[] = {
	{0, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "0a", "0b", "0c", "0d", "0e", "0f", "00"}},
	{1, {"02", "04", "06", "08", "0a", "0c", "0e", "00"}},
	{2, {"04", "08", "0c", "00"}},
	{3, {"08", "00"}},
	{4, {"00"}},
};

TEST(KeyCommands, EachStepWritesItsPresetRowScansOnePerFrame)
{
	for (const step_case &c : step_cases) {
		SCOPED_TRACE("plus presses " + std::to_string(c.plus_presses));
		std::vector<timed_key> keys(c.plus_presses, timed_key{0, '+'});
		run_result run = run_reader(document(), keys);
		// Row cycle 10 runs at the step the presses reached; take its writes with their frames.
		uint64_t start = run.key_points[8], end = run.key_points[9];
		std::vector<std::string> writes;
		uint64_t frame = start;
		for (const std::string &line : run.trace) {
			uint64_t f = std::stoull(line);
			std::string event = line.substr(line.find(' ') + 1);
			if (f < start || f >= end || event.compare(0, 8, "crtc 08 ") != 0)
				continue;
			writes.push_back(event.substr(8));
			// A step's write comes in the frame after the previous one; the row move's in the last frame.
			EXPECT_EQ(f, event == "crtc 08 00" ? end - 1 : frame) << event;
			frame++;
		}
		EXPECT_EQ(writes, c.writes);
		EXPECT_EQ(end - start, c.writes.size());
	}
}

}
