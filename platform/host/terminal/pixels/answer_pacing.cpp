#include "answer_pacing.h"

void answer_pacing::sent(int64_t now)
{
	sent_at[sent_count % PACING_MOST_IN_FLIGHT] = now;
	sent_count++;
}

void answer_pacing::seen(unsigned long answers, int64_t now)
{
	if (answers > sent_count)
		answers = sent_count;   // answers to queries of others: no round trip of ours
	for (; answered < answers; answered++)
		last_trip = now - sent_at[answered % PACING_MOST_IN_FLIGHT];
}

bool answer_pacing::may_send(int64_t now)
{
	unsigned long waiting = sent_count - answered;
	if (waiting == 0)
		return true;
	// An answer the terminal never gave must not stop the picture for good.
	if (now - sent_at[answered % PACING_MOST_IN_FLIGHT] >= PACING_GIVE_UP_MS) {
		answered = sent_count;
		last_trip = -1;
		return true;
	}
	bool near = last_trip >= 0 && last_trip <= PACING_NEAR_MS;
	return near && waiting < 2;
}
