// Right-to-left text by libfribidi: its bidirectional algorithm, its Arabic
// joining and shaping.
#include <fribidi.h>

#include "bidi.h"

bidi_direction bidi_strong_direction(uint32_t character)
{
	FriBidiCharType type = fribidi_get_bidi_type(character);
	if (!FRIBIDI_IS_STRONG(type) || FRIBIDI_IS_EXPLICIT(type))
		return BIDI_NEUTRAL;
	return FRIBIDI_IS_RTL(type) ? BIDI_RIGHT_TO_LEFT : BIDI_LEFT_TO_RIGHT;
}

bool bidi_turns_round(uint32_t character)
{
	return (fribidi_get_bidi_type(character) & (FRIBIDI_MASK_RTL | FRIBIDI_MASK_ARABIC)) != 0;
}

bool arabic_joins(uint32_t character)
{
	// Below the Arabic block nothing joins, and most text is there.
	return character >= 0x0600 && fribidi_get_joining_type(character) != FRIBIDI_JOINING_TYPE_U;
}

void arabic_shape(uint32_t *characters, size_t count)
{
	FriBidiCharType types[BIDI_LINE_MAX];
	FriBidiLevel levels[BIDI_LINE_MAX];
	FriBidiArabicProp joining[BIDI_LINE_MAX];
	for (size_t done = 0; done < count;) {
		FriBidiStrIndex length = (FriBidiStrIndex)(count - done < BIDI_LINE_MAX ? count - done : BIDI_LINE_MAX);
		FriBidiChar *run = characters + done;
		fribidi_get_bidi_types(run, length, types);
		// Letters join only within one level, and a run of Arabic is one right-to-left level.
		for (FriBidiStrIndex i = 0; i < length; i++)
			levels[i] = 1;
		fribidi_get_joining_types(run, length, joining);
		fribidi_join_arabic(types, length, levels, joining);
		fribidi_shape_arabic(FRIBIDI_FLAGS_ARABIC, levels, length, joining, run);
		done += (size_t)length;
	}
}

bool bidi_visual_order(const uint32_t *characters, size_t count, bidi_direction direction, uint16_t *seen,
		       uint32_t *mirrored)
{
	if (count == 0 || count > BIDI_LINE_MAX)
		return false;
	FriBidiCharType types[BIDI_LINE_MAX];
	fribidi_get_bidi_types(characters, (FriBidiStrIndex)count, types);
	if (direction != BIDI_RIGHT_TO_LEFT) {
		// Without a right-to-left letter or an Arabic digit (whose run takes the blanks
		// between it as right to left), a line of a paragraph not right to left reads as stored.
		bool right_to_left = false;
		for (size_t i = 0; i < count && !right_to_left; i++)
			right_to_left = (types[i] & (FRIBIDI_MASK_RTL | FRIBIDI_MASK_ARABIC)) != 0;
		if (!right_to_left)
			return false;
	}
	FriBidiBracketType brackets[BIDI_LINE_MAX];
	fribidi_get_bracket_types(characters, (FriBidiStrIndex)count, types, brackets);
	FriBidiParType base = direction == BIDI_RIGHT_TO_LEFT   ? FRIBIDI_PAR_RTL
			      : direction == BIDI_LEFT_TO_RIGHT ? FRIBIDI_PAR_LTR
								: FRIBIDI_PAR_ON;
	FriBidiLevel levels[BIDI_LINE_MAX];
	if (!fribidi_get_par_embedding_levels_ex(types, brackets, (FriBidiStrIndex)count, &base, levels))
		return false;
	FriBidiStrIndex map[BIDI_LINE_MAX];
	for (size_t i = 0; i < count; i++)
		map[i] = (FriBidiStrIndex)i;
	// A mark stays where the algorithm puts it: each character is a cell of its own, never drawn over another.
	if (!fribidi_reorder_line(0, types, (FriBidiStrIndex)count, 0, base, levels, nullptr, map))
		return false;
	for (size_t i = 0; i < count; i++) {
		size_t logical = (size_t)map[i];
		seen[i] = (uint16_t)logical;
		FriBidiChar mirror;
		mirrored[i] =
			FRIBIDI_LEVEL_IS_RTL(levels[logical]) && fribidi_get_mirror_char(characters[logical], &mirror)
				? mirror
				: 0;
	}
	return true;
}
