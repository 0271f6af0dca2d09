// The code pages: their tables against glibc's iconv, the choice of one for a
// text, and the code a character takes.
#include <gtest/gtest.h>

#include <iconv.h>
#include <string.h>

#include <string>
#include <vector>

#include "code_page.h"
#include "cp437.h"
#include "utf8.h"

namespace {

// The character iconv gives for one code of a code page; 0 when it gives none.
uint32_t iconv_character(const char *name, uint8_t code)
{
	iconv_t converter = iconv_open("UTF-32LE", name);
	if (converter == (iconv_t)-1)
		return 0;
	uint8_t out_bytes[8] = {};
	char *in = (char *)&code, *out = (char *)out_bytes;
	size_t in_left = 1, out_left = sizeof out_bytes;
	size_t done = iconv(converter, &in, &in_left, &out, &out_left);
	iconv_close(converter);
	if (done == (size_t)-1 || out_left != 4)
		return 0;
	return (uint32_t)out_bytes[0] | (uint32_t)out_bytes[1] << 8 | (uint32_t)out_bytes[2] << 16;
}

// The upper half of each table is iconv's; the lower half is 437's, glyphs of the controls included.
TEST(CodePage, TablesAreIconvsAboveAsciiAnd437sBelow)
{
	ASSERT_EQ(code_page_count, 17u);
	for (size_t p = 0; p < code_page_count; p++) {
		const code_page &page = code_pages[p];
		SCOPED_TRACE(page.iconv_name);
		EXPECT_EQ(code_page_find(page.number), &page);
		for (int code = 0x80; code < 0x100; code++) {
			uint32_t expected = iconv_character(page.iconv_name, (uint8_t)code);
			EXPECT_EQ(page.unicode[code], expected ? expected : 0x20) << "code " << code;
		}
		EXPECT_EQ(memcmp(page.unicode, cp437_unicode, 0x80 * sizeof(uint32_t)), 0);
	}
	EXPECT_EQ(code_pages[0].number, 437);
	EXPECT_EQ(code_page_find(999), nullptr);
}

struct choice_case {
	const char *name;
	std::string text;   // UTF-8
	unsigned chosen;
};

const choice_case choice_cases[] = {
	{"ASCII ties: 437", "plain text\n", 437},
	{"437's letters tie with 850: 437", "caf\xC3\xA9 na\xC3\xAFve \xC3\xBC", 437},
	{"box lines tie: 437", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", 437},
	{"Western letters 437 lacks", "S\xC3\xA3o Jo\xC3\xA3o, \xC3\x80 \xC3\x8A", 850},
	{"Russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!", 866},
	{"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", 737},
	{"Polish", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84", 852},
	{"Turkish",
	 "\xC4\x9F\xC4\xB1\xC5\x9F \xC4\xB0stanbul \xC5\x9F"
	 "ehir",
	 857},
	{"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 862},
	{"Baltic", "\xC4\x81\xC4\xAB\xC5\xAB \xC4\xB7\xC4\xBC\xC5\x86 \xC4\x97\xC5\xB3", 775},
	{"mostly Russian, some Polish", "\xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xC5\x82", 866},
	// Two Russian letters said ten times against nine Polish letters said once: the times count.
	{"Russian by occurrences, Polish by distinct letters",
	 "\xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 "
	 "\xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 \xD0\xB4\xD0\xB0 "
	 "\xC5\x82\xC4\x85\xC4\x99\xC5\x9B\xC5\xBA\xC5\xBC\xC4\x87\xC5\x84\xC5\x81",
	 866},
};

TEST(CodePage, TheTextChoosesTheOneThatShowsMostOfIt)
{
	for (const choice_case &c : choice_cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint32_t> characters;
		for (size_t at = 0; at < c.text.size();) {
			uint32_t code_point;
			size_t taken;
			ASSERT_EQ(
				utf8_decode((const uint8_t *)c.text.data() + at, c.text.size() - at, code_point, taken),
				UTF8_CHARACTER);
			characters.push_back(code_point);
			at += taken;
		}
		EXPECT_EQ(code_page_for_text(characters.data(), characters.size()).number, c.chosen);
	}
	EXPECT_EQ(code_page_for_text(nullptr, 0).number, 437u);
}

// Printable codes before the glyphs of the controls; the space is 0x20.
TEST(CodePage, ACharacterTakesItsPrintableCodeFirst)
{
	const code_page &cp437 = *code_page_find(437), &cp850 = *code_page_find(850);
	EXPECT_EQ(code_page_code(cp437, 0xA7), 0x15);   // only a control's glyph in 437
	EXPECT_EQ(code_page_code(cp850, 0xA7), 0xF5);   // 850 has it past ASCII too
	EXPECT_EQ(code_page_code(cp437, ' '), 0x20);
	EXPECT_EQ(code_page_code(cp437, 0x2302), 0x7F);
	EXPECT_EQ(code_page_code(*code_page_find(866), 0x0416), 0x86);
	EXPECT_EQ(code_page_code(cp437, 0x0416), -1);
}

}   // namespace
