// UTF-8 and code page 437: the one decoder and the table both ways.
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "utf8.h"

namespace {

struct utf8_case {
	const char *name;
	std::string bytes;
	utf8_result result;
	uint32_t code_point;   // for a character
	size_t taken;
};

const utf8_case utf8_cases[] = {
	{"Ascii", "A", UTF8_CHARACTER, 0x41, 1},
	{"TwoBytes", "\xc3\xa9x", UTF8_CHARACTER, 0xE9, 2},
	{"ThreeBytes", "\xe2\x96\x91", UTF8_CHARACTER, 0x2591, 3},
	{"FourBytes", "\xf0\x9f\x98\x80", UTF8_CHARACTER, 0x1F600, 4},
	{"LoneContinuation", "\x80", UTF8_INVALID, 0, 0},
	{"OverlongTwoBytes", "\xc0\xaf", UTF8_INVALID, 0, 0},
	{"OverlongThreeBytes", "\xe0\x80\xaf", UTF8_INVALID, 0, 0},
	{"Surrogate", "\xed\xa0\x80", UTF8_INVALID, 0, 0},
	{"PastUnicode", "\xf4\x90\x80\x80", UTF8_INVALID, 0, 0},
	{"BrokenByAscii", "\xe2\x96x", UTF8_INVALID, 0, 0},
	{"CutShort", "\xe2\x96", UTF8_INCOMPLETE, 0, 0},
	{"LeadAlone", "\xf0", UTF8_INCOMPLETE, 0, 0},
};

TEST(Utf8, DecodesWellFormedCharactersOnly)
{
	for (const utf8_case &c : utf8_cases) {
		SCOPED_TRACE(c.name);
		uint32_t code_point = 0;
		size_t taken = 0;
		EXPECT_EQ(utf8_decode((const uint8_t *)c.bytes.data(), c.bytes.size(), code_point, taken), c.result);
		if (c.result == UTF8_CHARACTER) {
			EXPECT_EQ(code_point, c.code_point);
			EXPECT_EQ(taken, c.taken);
		}
	}
}

TEST(Cp437, EveryCodeComesBackFromItsCodePoint)
{
	for (int code = 1; code < 256; code++)
		EXPECT_EQ(cp437_code(cp437_unicode[code]), code) << "code " << code;
	// Code 0 draws the same empty cell as the space: typed, that is the space.
	EXPECT_EQ(cp437_code(0x20), 0x20);
	EXPECT_EQ(cp437_code(0x263A), 0x01);   // the white smiling face of code 1
	EXPECT_EQ(cp437_code(0x20AC), -1);     // the euro sign, which the code page lacks
}

}
