// Where there is no bidirectional algorithm to trust: every line as it is
// stored, every letter in the form the text has it.
#include "bidi.h"

bool bidi_reorders()
{
	return false;
}

bidi_direction bidi_strong_direction(uint32_t)
{
	return BIDI_NEUTRAL;
}

bool bidi_turns_round(uint32_t)
{
	return false;
}

bool arabic_joins(uint32_t)
{
	return false;
}

void arabic_shape(uint32_t *, size_t) {}

bool bidi_visual_order(const uint32_t *, size_t, bidi_direction, uint16_t *, uint32_t *)
{
	return false;
}
