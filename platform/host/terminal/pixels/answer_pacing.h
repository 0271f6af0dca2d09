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

// Where the terminal's answers are read and counted: the terminal's input.
class answer_source {
public:
	virtual ~answer_source() = default;
	// Reads what the terminal has sent, without waiting.
	virtual void pump() = 0;
	// Device attributes answers seen so far.
	virtual unsigned long attributes_seen() const = 0;
	// Reads until count answers have been seen, for at most limit_ms; true when they have.
	virtual bool wait_for_attributes(unsigned long count, int limit_ms) = 0;
};

class answer_pacing {
public:
	// Starts afresh with this count of answers already seen.
	void start(unsigned long seen)
	{
		*this = answer_pacing();
		answered = sent_count = seen;
	}
	// A query went out at now_ms, after a frame.
	void sent(int64_t now_ms);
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
	int64_t last_trip = -1;
};

#endif
