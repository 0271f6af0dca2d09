// The picture of the text screen, dot by dot, on a small font made here.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "picture.h"
#include "tall_picture.h"

namespace {

// The VGA's colours as the hardware shows them, written out apart from the code.
const uint32_t expected_colours[16] = {
	0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
	0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Every glyph line tells its code and line apart: glyph line l of code c is (c + 17 l) mod 256,
// except 0xC4 and 0xDB whose lines are full, 0x41, full on line 3 only, and 0, empty as the fonts make it.
vga_font test_font()
{
	vga_font font;
	for (int c = 0; c < 256; c++)
		for (int l = 0; l < 16; l++)
			font.glyphs[c][l] = (uint8_t)(c + 17 * l);
	memset(font.glyphs[0xC4], 0xFF, 16);
	memset(font.glyphs[0xDB], 0xFF, 16);
	memset(font.glyphs[0x41], 0, 16);
	font.glyphs[0x41][3] = 0xFF;
	memset(font.glyphs[0], 0, 16);
	return font;
}

struct screen {
	vga_adapter vga;
	vga_font font = test_font();
	std::vector<uint8_t> pixels = std::vector<uint8_t>(PICTURE_DOTS);

	screen()
	{
		adapter_reset(vga);
		adapter_set_mode(vga, 0x03);
		vga.crtc[CRTC_CURSOR_START] = 0x2D;   // cursor off unless a test turns it on
		for (uint16_t &cell : vga.cells)
			cell = 0x0000;
	}

	void draw(uint64_t frame = 0) { picture_draw(vga, font, frame, pixels.data()); }

	// The colour of the dot at x, y, as 0xRRGGBB.
	uint32_t dot(int x, int y) const
	{
		uint8_t index = pixels[(size_t)y * PICTURE_WIDTH + x];
		EXPECT_LT(index, 16);
		return index < 16 ? vga_colours[index] : 0xBADBAD;
	}

	// The nine dots of one cell on one scan line, as bits, leftmost first: 1 where the colour is fg.
	unsigned cell_bits(int column, int y, uint32_t fg) const
	{
		unsigned bits = 0;
		for (int x = 0; x < 9; x++)
			bits = bits << 1 | (dot(column * 9 + x, y) == fg);
		return bits;
	}
};

TEST(Picture, GlyphLinesFollowThePresetRowScan)
{
	struct scan_case {
		uint8_t preset;
		int y;           // scan line
		int row, line;   // the row and glyph line it must show
	};
	const scan_case cases[] = {
		{0, 0, 0, 0},  {0, 15, 0, 15},  {0, 16, 1, 0},   {0, 399, 24, 15}, {5, 0, 0, 5},   {5, 10, 0, 15},
		{5, 11, 1, 0}, {5, 399, 25, 4}, {3, 397, 25, 0}, {3, 399, 25, 2},  {15, 0, 0, 15}, {15, 1, 1, 0},
	};
	for (const scan_case &c : cases) {
		SCOPED_TRACE(testing::Message() << "preset " << (int)c.preset << " scan line " << c.y);
		screen s;
		// Column 7 of each row holds a code of its own, so the row shows in the dots.
		for (int row = 0; row <= 26; row++)
			s.vga.cells[row * 80 + 7] = (uint16_t)(0x0F00 | (0x61 + row));
		s.vga.crtc[CRTC_PRESET_ROW_SCAN] = c.preset;
		s.draw();
		unsigned glyph_line = s.font.glyphs[0x61 + c.row][c.line];
		EXPECT_EQ(s.cell_bits(7, c.y, 0xFFFFFF), glyph_line << 1);
		EXPECT_EQ(s.cell_bits(6, c.y, 0xFFFFFF), 0u);
	}
}

TEST(Picture, NinthDotRepeatsTheEighthOnlyForLineGraphics)
{
	struct dot_case {
		uint8_t code;
		uint8_t glyph_line;
		unsigned bits;
	};
	const dot_case cases[] = {
		{0xC4, 0xFF, 0x1FF}, {0x41, 0xFF, 0x1FE}, {0xC0, 0x01, 0x003}, {0xDF, 0x81, 0x103},
		{0xBF, 0x01, 0x002}, {0xE0, 0x01, 0x002}, {0xC4, 0xFE, 0x1FC},
	};
	for (const dot_case &c : cases) {
		SCOPED_TRACE(testing::Message() << "code " << std::hex << (int)c.code);
		screen s;
		s.font.glyphs[c.code][0] = c.glyph_line;
		s.vga.cells[0] = (uint16_t)(0x0700 | c.code);
		s.draw();
		EXPECT_EQ(s.cell_bits(0, 0, 0xAAAAAA), c.bits);
	}
}

TEST(Picture, AttributeColoursAndTheBlinkBit)
{
	struct colour_case {
		uint8_t attribute;
		uint64_t frame;
		uint32_t fg, bg;   // the colours of the set and the clear dots of glyph line 3 of 0x41
	};
	const colour_case cases[] = {
		{0x5A, 0, 0x55FF55, 0xAA00AA},
		{0x07, 0, 0xAAAAAA, 0x000000},
		{0x1E, 0, 0xFFFF55, 0x0000AA},
		{0x70, 0, 0x000000, 0xAAAAAA},
		// Bit 7 blinks: the foreground shows for 16 frames and is background for 16; the background has 3 bits.
		{0xDA, 0, 0x55FF55, 0xAA00AA},
		{0xDA, 15, 0x55FF55, 0xAA00AA},
		{0xDA, 16, 0xAA00AA, 0xAA00AA},
		{0xDA, 31, 0xAA00AA, 0xAA00AA},
		{0xDA, 32, 0x55FF55, 0xAA00AA},
		{0x5A, 16, 0x55FF55, 0xAA00AA},
	};
	for (const colour_case &c : cases) {
		SCOPED_TRACE(testing::Message()
			     << "attribute " << std::hex << (int)c.attribute << " frame " << std::dec << c.frame);
		screen s;
		s.vga.cells[80 * 2 + 3] = (uint16_t)(c.attribute << 8 | 0x41);
		s.draw(c.frame);
		EXPECT_EQ(s.dot(27, 32 + 3), c.fg);   // a set dot of line 3
		EXPECT_EQ(s.dot(35, 32 + 3), c.bg);   // the ninth dot
		EXPECT_EQ(s.dot(27, 32 + 4), c.bg);   // a clear line
	}
	for (int colour = 0; colour < 16; colour++) {
		SCOPED_TRACE(colour);
		EXPECT_EQ(vga_colours[colour], expected_colours[colour]);
		screen s;
		s.vga.cells[0] = (uint16_t)(colour << 8 | 0xDB);
		s.vga.cells[1] = (uint16_t)((colour & 7) << 12);
		s.draw();
		EXPECT_EQ(s.dot(4, 4), expected_colours[colour]);
		EXPECT_EQ(s.dot(13, 4), expected_colours[colour & 7]);
	}
}

TEST(Picture, CursorBetweenItsStartAndEndLinesBlinkingEveryEightFrames)
{
	struct cursor_case {
		uint8_t start, end;
		uint16_t cell;
		uint8_t preset;
		uint64_t frame;
		int first_y, last_y;   // the scan lines the cursor covers; first_y -1: none
	};
	const cursor_case cases[] = {
		{0x0D, 0x0E, 81, 0, 0, 16 + 13, 16 + 14}, {0x0D, 0x0E, 81, 0, 7, 16 + 13, 16 + 14},
		{0x0D, 0x0E, 81, 0, 8, -1, -1},           {0x0D, 0x0E, 81, 0, 16, 16 + 13, 16 + 14},
		{0x2D, 0x0E, 81, 0, 0, -1, -1},           {0x00, 0x0F, 81, 0, 0, 16, 31},
		{0x0E, 0x0D, 81, 0, 0, -1, -1},           {0x0D, 0x0E, 81, 4, 0, 16 + 9, 16 + 10},
		{0x00, 0x01, 2001, 2, 0, 398, 399},
	};
	for (const cursor_case &c : cases) {
		SCOPED_TRACE(testing::Message() << "start " << std::hex << (int)c.start << " end " << (int)c.end
						<< std::dec << " cell " << c.cell << " frame " << c.frame);
		screen s;
		s.vga.crtc[CRTC_CURSOR_START] = c.start;
		s.vga.crtc[CRTC_CURSOR_END] = c.end;
		s.vga.crtc[CRTC_CURSOR_HIGH] = (uint8_t)(c.cell >> 8);
		s.vga.crtc[CRTC_CURSOR_LOW] = (uint8_t)c.cell;
		s.vga.crtc[CRTC_PRESET_ROW_SCAN] = c.preset;
		s.vga.cells[c.cell] = 0x1E00;   // empty glyph: yellow on blue
		s.draw(c.frame);
		int column = c.cell % 80;
		for (int y = 0; y < PICTURE_HEIGHT; y++) {
			bool covered = c.first_y >= 0 && y >= c.first_y && y <= c.last_y;
			ASSERT_EQ(s.cell_bits(column, y, 0xFFFF55), covered ? 0x1FFu : 0u) << "scan line " << y;
		}
		EXPECT_EQ(picture_blinks(picture_source_of(s.vga)),
			  (c.start & 0x20) == 0 && (c.start & 0x1F) <= (c.end & 0x1F));
	}
}

TEST(Picture, TallPictureHoldsThePictureOfEveryPresetRowScan)
{
	screen s;
	// Cells of every code, colour and blink bit in rows 0 to 26, and a blinking cursor in row 26.
	uint32_t seed = 12345;
	for (int i = 0; i < 27 * 80; i++) {
		seed = seed * 1103515245 + 12345;
		s.vga.cells[i] = (uint16_t)(seed >> 8);
	}
	s.vga.cells[2085] = 0x1E00;   // the cursor shows yellow on blue
	s.vga.crtc[CRTC_CURSOR_START] = 0x03;
	s.vga.crtc[CRTC_CURSOR_END] = 0x0C;
	s.vga.crtc[CRTC_CURSOR_HIGH] = (uint8_t)(2085 >> 8);
	s.vga.crtc[CRTC_CURSOR_LOW] = (uint8_t)2085;
	std::vector<uint8_t> tall(TALL_PICTURE_DOTS);
	for (uint64_t frame : {0, 8, 16, 24, 41}) {
		picture_draw_tall(picture_source_of(s.vga), s.font, frame, tall.data());
		for (int preset = 0; preset < 32; preset++) {
			SCOPED_TRACE(testing::Message() << "frame " << frame << " preset " << preset);
			s.vga.crtc[CRTC_PRESET_ROW_SCAN] = (uint8_t)preset;
			s.draw(frame);
			ASSERT_EQ(picture_first_line(s.vga), preset);
			ASSERT_EQ(memcmp(&tall[(size_t)preset * PICTURE_WIDTH], s.pixels.data(), PICTURE_DOTS), 0);
		}
		s.vga.crtc[CRTC_PRESET_ROW_SCAN] = 0;
	}
	// Frames of one phase draw one picture; the phases of the first 32 frames draw four different ones.
	s.vga.crtc[CRTC_PRESET_ROW_SCAN] = 24;   // the cursor's row in sight
	std::vector<std::vector<uint8_t>> by_phase(32);
	for (uint64_t frame = 0; frame < 64; frame++) {
		SCOPED_TRACE(frame);
		s.draw(frame);
		std::vector<uint8_t> &seen = by_phase[picture_phase(frame) % 32];
		if (seen.empty())
			seen = s.pixels;
		ASSERT_TRUE(seen == s.pixels);
	}
	std::vector<std::vector<uint8_t>> pictures;
	for (const std::vector<uint8_t> &seen : by_phase) {
		if (seen.empty())
			continue;
		for (const std::vector<uint8_t> &other : pictures)
			EXPECT_FALSE(seen == other);
		pictures.push_back(seen);
	}
	EXPECT_EQ(pictures.size(), 4u);
}

TEST(Picture, KeptTallPictureRedrawsWhatChangedAndOnlyTheNewRowsAtARoll)
{
	// Each step changes the adapter, then the kept picture must equal a fresh drawing.
	struct step {
		const char *name;
		void (*change)(vga_adapter &vga, uint64_t &frame);
		picture_change expected;
		bool frame_only = false;   // drawn from the cells and cursor kept, as while a key is waited for
	};
	const step steps[] = {
		{"first", [](vga_adapter &, uint64_t &) {}, PICTURE_OTHER},
		{"nothing", [](vga_adapter &, uint64_t &frame) { frame++; }, PICTURE_SAME},
		{"preset row scan only", [](vga_adapter &vga, uint64_t &) { vga.crtc[CRTC_PRESET_ROW_SCAN] = 5; },
		 PICTURE_SAME},
		{"a row move and a new line",
		 [](vga_adapter &vga, uint64_t &) {
			 memmove(vga.cells, vga.cells + 80, 26 * 80 * sizeof vga.cells[0]);
			 for (int i = 0; i < 80; i++)
				 vga.cells[25 * 80 + i] = (uint16_t)(0x5A00 + 'a' + i % 26);
		 },
		 PICTURE_ROLLED},
		{"a cell in the middle", [](vga_adapter &vga, uint64_t &) { vga.cells[10 * 80 + 7] = 0x1F41; },
		 PICTURE_OTHER},
		{"a row move with the cursor shown",
		 [](vga_adapter &vga, uint64_t &) {
			 vga.crtc[CRTC_CURSOR_START] = 0x0D;
			 memmove(vga.cells, vga.cells + 80, 26 * 80 * sizeof vga.cells[0]);
		 },
		 PICTURE_OTHER},
		{"the cursor's blink phase", [](vga_adapter &, uint64_t &frame) { frame += 8; }, PICTURE_OTHER},
		{"the cursor's phase while the adapter is not looked at",
		 [](vga_adapter &, uint64_t &frame) { frame += 8; }, PICTURE_OTHER, true},
		{"a frame of the same phase so", [](vga_adapter &, uint64_t &frame) { frame += 1; }, PICTURE_SAME,
		 true},
		{"the cursor gone", [](vga_adapter &vga, uint64_t &) { vga.crtc[CRTC_CURSOR_START] = 0x2D; },
		 PICTURE_OTHER},
		{"nothing blinks: the frame alone changes nothing", [](vga_adapter &, uint64_t &frame) { frame += 8; },
		 PICTURE_SAME, true},
	};
	screen s;
	for (int i = 0; i < 27 * 80; i++)
		s.vga.cells[i] = (uint16_t)(0x5A00 + 'A' + i % 26 + i / 80);
	tall_picture kept;
	std::vector<uint8_t> fresh(TALL_PICTURE_DOTS);
	uint64_t frame = 0;
	for (const step &st : steps) {
		SCOPED_TRACE(st.name);
		st.change(s.vga, frame);
		EXPECT_EQ(st.frame_only ? kept.update_frame(s.font, frame) : kept.update(s.vga, s.font, frame),
			  st.expected);
		picture_draw_tall(picture_source_of(s.vga), s.font, frame, fresh.data());
		EXPECT_EQ(memcmp(kept.dots(), fresh.data(), TALL_PICTURE_DOTS), 0);
		EXPECT_EQ(kept.blinks(), picture_blinks(picture_source_of(s.vga)));
	}
}

TEST(Picture, KeptTallPictureStaysTrueThroughRowMovesPastItsBuffer)
{
	// More row moves than the kept picture has room to move down in, each bringing in a line of its own.
	screen s;
	for (int i = 0; i < 27 * 80; i++)
		s.vga.cells[i] = (uint16_t)(0x1700 + 'A' + i % 26 + i / 80);
	tall_picture kept;
	std::vector<uint8_t> fresh(TALL_PICTURE_DOTS);
	EXPECT_EQ(kept.update(s.vga, s.font, 0), PICTURE_OTHER);
	for (int move = 1; move <= 3 * TALL_PICTURE_ROWS; move++) {
		SCOPED_TRACE(move);
		memmove(s.vga.cells, s.vga.cells + 80, 26 * 80 * sizeof s.vga.cells[0]);
		for (int i = 0; i < 80; i++)
			s.vga.cells[25 * 80 + i] =
				(uint16_t)((0x10 + move % 7) << 8 | (uint8_t)(0xB0 + (move + i) % 48));
		ASSERT_EQ(kept.update(s.vga, s.font, 0), PICTURE_ROLLED);
		picture_draw_tall(picture_source_of(s.vga), s.font, 0, fresh.data());
		ASSERT_EQ(memcmp(kept.dots(), fresh.data(), TALL_PICTURE_DOTS), 0);
	}
}
}
