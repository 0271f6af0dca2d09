// Frames paced by the terminal's answers, over links of a given round trip
// and rate, in simulated time: every frame for a terminal close by, a frame
// a round trip over a long link, and the picture never far behind however
// slow the link.
#include <gtest/gtest.h>

#include <deque>

#include "answer_pacing.h"

namespace {

struct link_case {
	const char *name;
	double round_trip_ms, bytes_per_ms;
	size_t frame_bytes;
	double least_frames_per_second;
};

const link_case link_cases[] = {
	{"sixel close by", 4, 50000, 50000, 69},
	{"kitty close by", 10, 50000, 60, 69},
	{"sixel over a fast long link", 100, 10000, 45000, 8},
	{"sixel at 1 MB/s", 100, 1000, 45000, 5},
	{"sixel at 100 KB/s", 100, 100, 45000, 1.5},
	{"kitty placements over a long link", 100, 10000, 60, 8},
	{"kitty placements at 100 KB/s", 100, 100, 60, 8},
	{"kitty rows at 100 KB/s", 100, 100, 10000, 4},
	{"kitty rows at 1 MB/s", 100, 1000, 10000, 7},
};

void PrintTo(const link_case &c, std::ostream *os)
{
	*os << c.name;
}

class AnswerPacing : public ::testing::TestWithParam<link_case> {};

TEST_P(AnswerPacing, FramesAsTheLinkAllowsAndNeverFarBehind)
{
	const link_case &c = GetParam();
	const double frame_ms = 1000 / 70.086;
	answer_pacing pacing;
	pacing.start(0);
	std::deque<double> answers_due;   // when each answer sent comes back
	unsigned long answers = 0, frames = 0;
	double link_free = 0, lag_most = 0;
	const int retraces = 700;   // ten seconds
	for (int f = 0; f < retraces; f++) {
		double now = f * frame_ms;
		while (!answers_due.empty() && answers_due.front() <= now) {
			answers_due.pop_front();
			answers++;
		}
		pacing.seen(answers, (int64_t)now);
		if (!pacing.may_send((int64_t)now))
			continue;
		// The frame leaves after those before it, half a round trip on its way, then its bytes in turn.
		double start = now + c.round_trip_ms / 2 > link_free ? now + c.round_trip_ms / 2 : link_free;
		double shown = start + (double)c.frame_bytes / c.bytes_per_ms;
		link_free = shown;
		answers_due.push_back(shown + c.round_trip_ms / 2);
		pacing.sent((int64_t)now);
		frames++;
		if (shown - now > lag_most)
			lag_most = shown - now;
	}
	double seconds = retraces * frame_ms / 1000;
	EXPECT_GE(frames / seconds, c.least_frames_per_second);
	// Behind by at most two round trips, two frames' time on the link, and a frame.
	double bound = 2 * c.round_trip_ms + (double)(2 * c.frame_bytes) / c.bytes_per_ms + frame_ms;
	EXPECT_LE(lag_most, bound);
}

INSTANTIATE_TEST_SUITE_P(Links, AnswerPacing, ::testing::ValuesIn(link_cases),
			 [](const ::testing::TestParamInfo<link_case> &info) {
				 std::string name;
				 for (const char *p = info.param.name; *p; p++)
					 name += isalnum((unsigned char)*p) ? *p : '_';
				 return name;
			 });

// A terminal that stops answering gets frames again after a while, not never.
TEST(AnswerPacingLost, AnAnswerNeverGivenHoldsFramesOnlySoLong)
{
	answer_pacing pacing;
	pacing.start(0);
	pacing.sent(0);
	EXPECT_FALSE(pacing.may_send(100));
	EXPECT_FALSE(pacing.may_send(PACING_GIVE_UP_MS - 1));
	EXPECT_TRUE(pacing.may_send(PACING_GIVE_UP_MS));
}

// Answers to queries of others (the probe's, another program's) are no round
// trip of ours: they neither hold the next frame nor make a trip of their own.
TEST(AnswerPacingStray, AnswersBeyondTheQueriesSentAreNotOurs)
{
	answer_pacing pacing;
	pacing.start(0);
	pacing.sent(0);
	pacing.seen(3, 5);   // ours and two more
	EXPECT_EQ(pacing.last_trip_ms(), 5);
	EXPECT_TRUE(pacing.may_send(6));
	// The next query is counted from there: its answer is the next one to come.
	pacing.sent(20);
	pacing.seen(4, 32);
	EXPECT_EQ(pacing.last_trip_ms(), 12);
	EXPECT_TRUE(pacing.may_send(33));
}

}
