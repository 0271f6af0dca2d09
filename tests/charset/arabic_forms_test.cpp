// Which contextual forms of Arabic letters stand in for those a code page lacks.
#include <gtest/gtest.h>

#include <vector>

#include "arabic_forms.h"

namespace {

// The order of the substitutes is checked as well as their values: 0xFE87 must give its own final
// form 0xFE88 before plain alef's 0xFE8D and 0xFE8E.
TEST(ArabicForms, AFormTakesItsLettersOtherFormsThenALookAlikes)
{
	struct substitutes_case {
		const char *name;
		uint32_t form;
		std::vector<uint32_t> substitutes;
	} cases[] = {
		{"final beh: isolated", 0xFE90, {0xFE8F}},
		{"medial beh: initial, then isolated", 0xFE92, {0xFE91, 0xFE8F}},
		{"initial beh: medial, then isolated", 0xFE91, {0xFE92, 0xFE8F}},
		{"isolated reh: final", 0xFEAD, {0xFEAE}},
		{"last of the table, final lam-alef", 0xFEFC, {0xFEFB}},
		{"alef with hamza below: alef", 0xFE87, {0xFE88, 0xFE8D, 0xFE8E}},
		{"initial keheh: kaf's", 0xFB90, {0xFEDB, 0xFEDC, 0xFED9}},
		{"hamza has no other form", 0xFE80, {}},
		{"a letter, not a form", 0x0628, {}},
		{"past the forms", 0xFEFF, {}},
	};
	for (const substitutes_case &c : cases) {
		SCOPED_TRACE(c.name);
		// Left unset, since only the first count entries are read below; the longest lists here
		// hold three.
		uint32_t substitutes[ARABIC_SUBSTITUTES_MAX];
		size_t count = arabic_form_substitutes(c.form, substitutes);
		// Whole vectors are compared, so an extra, absent or reordered substitute fails, and a
		// count of 0 matches the empty lists.
		EXPECT_EQ(std::vector<uint32_t>(substitutes, substitutes + count), c.substitutes);
	}
}

}   // namespace
