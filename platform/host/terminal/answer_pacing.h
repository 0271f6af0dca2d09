// Pacing frames by a terminal's answers: each frame is followed by a query
// the terminal answers in order. A frame goes out once the answer to the one
// before is back, so that however slow the link, the picture shown is never
// more than a round trip and a frame's own time on it behind. More may be on
// their way while that cannot build a queue: while no answer is later than
// twice the quickest round trip seen (and a little) would have it, and the
// frames on their way are small (a kitty placement: a link that carries them
// in time gets every frame, however long its round trip) or the terminal is
// close by (a second frame, whose answer comes just after the next retrace).
#ifndef QUORLA_HOST_ANSWER_PACING_H
#define QUORLA_HOST_ANSWER_PACING_H

#include <stddef.h>
#include <stdint.h>

// Queries whose answers are waited for at most at once.
#define PACING_MOST_IN_FLIGHT 64
// What an answer may be late by, past twice the quickest round trip, with no
// frame held back: two VGA frames, for a terminal whose answers come at the
// pace of its own drawing.
#define PACING_SLACK_MS 30
// How long an answer is waited for before the terminal is taken to have lost it.
#define PACING_GIVE_UP_MS 2000
// Bytes of frames on their way, at most, beyond the first frame.
#define PACING_SMALL_BYTES 16384
// The longest round trip of a terminal close by, which may have two frames on their way whatever their size.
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
	// The quickest round trip seen; -1 before any.
	int64_t quickest_ms() const { return quickest; }

private:
	unsigned long sent_count = 0, answered = 0;
	int64_t sent_at[PACING_MOST_IN_FLIGHT] = {};   // by the query's number
	size_t sent_bytes[PACING_MOST_IN_FLIGHT] = {};
	size_t bytes_in_flight = 0;
	int64_t quickest = -1;
};

#endif
