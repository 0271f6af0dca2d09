#include "arabic_forms.h"

namespace {

// From U+FE81 on, each letter's forms in turn: a letter that joins on both sides
// has four (isolated, final, initial, medial), one that joins only the letter
// before it two (isolated, final). U+FE80, the hamza, has only one.
const uint8_t form_counts[] = {
	2, 2, 2, 2, 4, 2, 4, 2, 4, 4, 4, 4, 4,         // alef with madda ... khah
	2, 2, 2, 2,                                    // dal, thal, reh, zain
	4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,   // seen ... heh
	2, 2, 4,                                       // waw, alef maksura, yeh
	2, 2, 2, 2,                                    // the ligatures of lam and alef
};

#define FIRST_FORM 0xFE81u

#define NONE 0xFF

// Which forms stand in for each, by their places among the letter's forms: one
// that joins on the same side first, else the isolated form.
const uint8_t stand_ins[4][2] = {
	{1, NONE},   // isolated: final
	{0, NONE},   // final: isolated
	{3, 0},      // initial: medial, then isolated
	{2, 0},      // medial: initial, then isolated
};

// A letter whose forms look as another letter's do, or nearly: the first form of
// each, and how many forms follow in the same order.
struct look_alike {
	uint32_t forms, like;
	uint8_t count;
};

const look_alike look_alikes[] = {
	{0xFE87, 0xFE8D, 2},   // alef with hamza below: alef
	{0xFEF9, 0xFEFB, 2},   // lam with alef with hamza below: lam with alef
	{0xFB8E, 0xFED9, 4},   // keheh: kaf
	{0xFBFC, 0xFEEF, 2},   // farsi yeh, isolated and final: alef maksura
	{0xFBFE, 0xFEF3, 2},   // farsi yeh, initial and medial: yeh
};

// The forms of the same letter that stand in for form, into substitutes; their count.
size_t same_letter(uint32_t form, uint32_t *substitutes)
{
	uint32_t first = FIRST_FORM;
	for (uint8_t count : form_counts) {
		if (form < first + count) {
			if (form < first)
				return 0;
			uint32_t place = form - first;
			size_t given = 0;
			for (uint8_t other : stand_ins[place])
				if (other != NONE && other < count)
					substitutes[given++] = first + other;
			return given;
		}
		first += count;
	}
	return 0;
}

}   // namespace

size_t arabic_form_substitutes(uint32_t form, uint32_t substitutes[ARABIC_SUBSTITUTES_MAX])
{
	size_t given = same_letter(form, substitutes);
	for (const look_alike &alike : look_alikes) {
		if (form >= alike.forms && form < alike.forms + alike.count) {
			uint32_t like = alike.like + (form - alike.forms);
			substitutes[given++] = like;
			given += same_letter(like, substitutes + given);
		}
	}
	return given;
}
