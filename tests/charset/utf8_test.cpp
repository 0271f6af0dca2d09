// UTF-8 and code page 437: the one decoder, the table both ways, and the look
// that tells a first block of plain UTF-8 text from bytes.
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "plain_text.h"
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

struct sniff_case {
	const char *name;
	std::string block;
	bool complete;
	bool text;
};

const sniff_case sniff_cases[] = {
	{"UTF-8 with LF", "caf\xC3\xA9\nline\n", true, true},
	{"ASCII with LF", "one\ntwo\n", true, true},
	{"ASCII with CR LF", "one\r\ntwo\r\n", true, false},
	{"UTF-8 with CR LF", "\xD0\x94\r\n", true, true},
	{"437 box lines with CR LF", "\xC9\xCD\xBB\r\n", true, false},
	{"binary",
	 std::string("\x7F"
		     "ELF\x02\x01\x00\x00\n",
		     9),
	 true, false},
	{"NUL in ASCII", std::string("a\0b\n", 4), true, false},
	{"empty", "", true, false},
	{"a character cut at the block's end", "\xD0\x94\xD0", false, true},
	{"cut at the file's end", "\xD0\x94\xD0", true, false},
};

TEST(PlainText, FirstBlocksPlainlyUtf8TextOrNot)
{
	for (const sniff_case &c : sniff_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(utf8_plain_text((const uint8_t *)c.block.data(), c.block.size(), c.complete), c.text);
	}
}

}
