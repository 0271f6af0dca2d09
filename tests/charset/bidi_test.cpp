// Right-to-left lines put in the order they are seen, Arabic letters joined:
// the very lines fribidi's own program gives, on every target, so that the
// library each target is built with lays text out as Linux's does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bidi.h"
#include "utf8.h"

namespace {

std::vector<uint32_t> characters_of(const std::string &text)
{
	std::vector<uint32_t> characters;
	for (size_t at = 0; at < text.size();) {
		uint32_t character;
		size_t taken;
		EXPECT_EQ(utf8_decode((const uint8_t *)text.data() + at, text.size() - at, character, taken),
			  UTF8_CHARACTER);
		characters.push_back(character);
		at += taken;
	}
	return characters;
}

// A line shaped, then turned as it is seen, its mirrored characters mirrored.
std::vector<uint32_t> seen(const std::string &text, bidi_direction direction)
{
	std::vector<uint32_t> characters = characters_of(text);
	arabic_shape(characters.data(), characters.size());
	uint16_t order[BIDI_LINE_MAX];
	uint32_t mirrored[BIDI_LINE_MAX];
	if (!bidi_visual_order(characters.data(), characters.size(), direction, order, mirrored))
		return characters;
	std::vector<uint32_t> line;
	for (size_t i = 0; i < characters.size(); i++)
		line.push_back(mirrored[i] ? mirrored[i] : characters[order[i]]);
	return line;
}

// Each row as `fribidi --nopad --nobreak` (with --rtl or --ltr where a direction is given) shows it.
TEST(Bidi, LinesAreSeenAsFribidiShowsThem)
{
	struct order_case {
		const char *name;
		std::string text;
		bidi_direction direction;
		std::u32string seen;
	} cases[] = {
		{"Hebrew with numbers, a Latin word, brackets and >", "שלום עולם! גרסה 2.5 של quorla (בדיקה) עם 3 > 1",
		 BIDI_NEUTRAL,
		 U"1 < 3 \u05dd\u05e2 (\u05d4\u05e7\u05d9\u05d3\u05d1) quorla \u05dc\u05e9 2.5 \u05d4\u05e1\u05e8\u05d2 "
		 U"!\u05dd\u05dc\u05d5\u05e2 \u05dd\u05d5\u05dc\u05e9"},
		{"a Hebrew word in a Latin line", "The word שלום means peace, 100 times.", BIDI_NEUTRAL,
		 U"The word \u05dd\u05d5\u05dc\u05e9 means peace, 100 times."},
		{"Arabic joined, lam and alef as one, a Latin word and a number inside",
		 "مرحبا بالعالم، هذا test رقم 2024 لا؟", BIDI_NEUTRAL,
		 U"\u061f\ufefb\ufeff 2024 \ufee2\ufed7\ufead test \ufe8d\ufeac\ufeeb "
		 U"\u060c\ufee2\ufedf\ufe8e\ufecc\ufedf\ufe8e\ufe91 \ufe8e\ufe92\ufea3\ufeae\ufee3"},
		{"Arabic-Indic digits left to right", "العدد ١٢٣ أكبر من 45 (تقريبا)", BIDI_NEUTRAL,
		 U"(\ufe8e\ufe92\ufef3\ufeae\ufed8\ufe97) 45 \ufee6\ufee3 \ufeae\ufe92\ufedb\ufe83 \u0661\u0662\u0663 "
		 U"\ufea9\ufeaa\ufecc\ufedf\ufe8d"},
		{"a Latin line of a right-to-left paragraph", "quorla 2.5 (beta)!", BIDI_RIGHT_TO_LEFT,
		 U"!quorla 2.5 (beta)"},
		{"a Hebrew line of a left-to-right paragraph", "שלום quorla 2.5", BIDI_LEFT_TO_RIGHT,
		 U"\u05dd\u05d5\u05dc\u05e9 quorla 2.5"},
		{"Latin as stored", "plain (text) 1 > 0", BIDI_NEUTRAL, U"plain (text) 1 > 0"},
	};
	for (const order_case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(seen(c.text, c.direction), std::vector<uint32_t>(c.seen.begin(), c.seen.end()));
	}
}

}   // namespace
