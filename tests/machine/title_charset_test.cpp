// The title in another character set, through iconv, as X takes a window's name.
#include <gtest/gtest.h>

#include <string>

#include "title.h"

namespace {

// The title for a window system's name in the locale's encoding: what the
// character set has, as it writes it; the dash as it has it, or '-'; else '?'.
TEST(Title, GivenInTheLocalesCharacterSet)
{
	struct charset_case {
		const char *title, *charset, *expected;
	};
	// clang-format off
	const charset_case cases[] = {
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "UTF-8", "caf\xC3\xA9 \xE2\x80\x94 quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "ISO-8859-1", "caf\xE9 - quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "CP1252", "caf\xE9 \x97 quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "ANSI_X3.4-1968", "caf? - quorla"},
		{"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB \xE2\x80\x94 quorla", "ISO-8859-1", "???? - quorla"},
		{"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB \xE2\x80\x94 quorla", "KOI8-R", "\xC6\xC1\xCA\xCC - quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "no such character set", "caf? - quorla"},
	};
	// clang-format on
	for (const charset_case &c : cases) {
		SCOPED_TRACE(c.charset);
		EXPECT_EQ(title_in_charset(c.title, c.charset), c.expected);
	}
}

}   // namespace
