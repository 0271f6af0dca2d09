// Glyphs read from a font in Unifont's hex form: only the 8x16 ones of the
// characters wanted, whatever else the file holds.
#include <gtest/gtest.h>

#include <string.h>

#include "hex_font.h"
#include "scratch_dir.h"

namespace {

TEST(HexFont, FillsTheWantedCodesWithTheirNarrowGlyphsOnly)
{
	scratch_dir scratch;
	scratch.write("font.hex",
		      "0041:00000000183C66C3FFC3C3C300000000\n"
		      "not a glyph line\n"
		      "0660:0000000000001038100000000000000F\r\n"
		      "0661:00FF\n"
		      "4E00:00000000000000000000000000000000000000000000000000007FFE000000000000000000000000\n");
	uint32_t unicode[256] = {};
	unicode[0x41] = 'A';
	unicode[0xB0] = 0x0660;
	unicode[0xB1] = 0x0661;   // cut short
	unicode[0xB2] = 0x4E00;   // 16 dots wide
	unicode[0xB3] = 0x0660;   // the same character at a second code
	unicode[0xB4] = 0x0662;   // not in the file
	bool wanted[256] = {};
	for (int code : {0xB0, 0xB1, 0xB2, 0xB3, 0xB4})
		wanted[code] = true;
	vga_font font;
	memset(&font, 0xAA, sizeof font);
	ASSERT_TRUE(hex_font_fill("font.hex", unicode, wanted, font));

	const uint8_t zero_digit[FONT_HEIGHT] = {0, 0, 0, 0, 0, 0, 0x10, 0x38, 0x10, 0, 0, 0, 0, 0, 0, 0x0F};
	for (int code : {0xB0, 0xB3}) {
		SCOPED_TRACE(code);
		EXPECT_FALSE(wanted[code]);
		EXPECT_EQ(memcmp(font.glyphs[code], zero_digit, FONT_HEIGHT), 0);
	}
	for (int code : {0xB1, 0xB2, 0xB4}) {
		SCOPED_TRACE(code);
		EXPECT_TRUE(wanted[code]);
		EXPECT_EQ(font.glyphs[code][0], 0xAA);
	}
	// A code not wanted keeps its glyph though the file has one for its character.
	EXPECT_EQ(font.glyphs[0x41][4], 0xAA);
	EXPECT_FALSE(hex_font_fill("none.hex", unicode, wanted, font));
}

}   // namespace
