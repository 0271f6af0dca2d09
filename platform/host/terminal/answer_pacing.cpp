#include "answer_pacing.h"

void answer_pacing::sent(int64_t now, size_t bytes)
{
	sent_at[sent_count % PACING_MOST_IN_FLIGHT] = now;
	sent_bytes[sent_count % PACING_MOST_IN_FLIGHT] = bytes;
	bytes_in_flight += bytes;
	sent_count++;
}

void answer_pacing::seen(unsigned long answers, int64_t now)
{
	if (answers > sent_count)
		answers = sent_count;   // answers to queries of others: no round trip of ours
	for (; answered < answers; answered++) {
		int64_t trip = now - sent_at[answered % PACING_MOST_IN_FLIGHT];
		if (quickest < 0 || trip < quickest)
			quickest = trip;
		bytes_in_flight -= sent_bytes[answered % PACING_MOST_IN_FLIGHT];
	}
}

bool answer_pacing::may_send(int64_t now)
{
	unsigned long waiting = sent_count - answered;
	if (waiting == 0)
		return true;
	int64_t oldest = now - sent_at[answered % PACING_MOST_IN_FLIGHT];
	// An answer the terminal never gave must not stop the picture for good.
	if (oldest >= PACING_GIVE_UP_MS) {
		answered = sent_count;
		bytes_in_flight = 0;
		return true;
	}
	// Before a round trip is known, one frame at a time.
	if (quickest < 0 || waiting >= PACING_MOST_IN_FLIGHT || oldest > 2 * quickest + PACING_SLACK_MS)
		return false;
	return bytes_in_flight <= PACING_SMALL_BYTES || (quickest <= PACING_NEAR_MS && waiting < 2);
}
