// Pacing frames by a terminal's answers: each frame is followed by a query
// the terminal answers in order, and the next frame goes out once the answer
// is back, so that however slow the link, the picture shown is never more
// than a round trip and a frame's own time on it behind. A terminal close by,
// whose answers come back within PACING_NEAR_MS, may have two frames on their
// way: its answer often comes just after the next retrace, and would
// otherwise cost every other frame.
#ifndef QUORLA_HOST_ANSWER_PACING_H
#define QUORLA_HOST_ANSWER_PACING_H

#include <stddef.h>
#include <stdint.h>

// Queries whose answers are waited for at most at once.
#define PACING_MOST_IN_FLIGHT 64
// How long an answer is waited for before the terminal is taken to have lost it.
#define PACING_GIVE_UP_MS 2000
// The longest round trip of a terminal close by, which may have two frames on their way.
#define PACING_NEAR_MS 50

class answer_pacing {
public:
	// Starts afresh with this count of answers already seen.
	void start(unsigned long seen)
	{
		*this = answer_pacing();
		answered = sent_count = seen;
	}
	// A query went out at now_ms, after a frame of this many bytes.
	void sent(int64_t now_ms, size_t bytes);
	// The terminal's answers seen so far, as counted at now_ms.
	void seen(unsigned long answers, int64_t now_ms);
	// True when a frame may go out now.
	bool may_send(int64_t now_ms);
	// Queries sent so far, counted from the answers start() was given.
	unsigned long sent_total() const { return sent_count; }
	// The round trip of the last answer seen; -1 before any.
	int64_t last_trip_ms() const { return last_trip; }

private:
	unsigned long sent_count = 0, answered = 0;
	int64_t sent_at[PACING_MOST_IN_FLIGHT] = {};   // by the query's number
	size_t sent_bytes[PACING_MOST_IN_FLIGHT] = {};
	int64_t last_trip = -1;
};

#endif
