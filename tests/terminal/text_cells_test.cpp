// What the terminal shows of the adapter: whole rows under the preset row
// scan, glyphs as Unicode, the cursor, and the VGA colours on terminals.
#include <gtest/gtest.h>

#include <string>

#include "adapter.h"
#include "code_page.h"
#include "palette.h"
#include "terminal_colours.h"
#include "text_cells.h"

namespace {

// Every adapter test starts here: the reset and the mode set leave blank cells and the cursor at
// cell 0. The adapter comes back by value, so a test can change its own copy freely.
vga_adapter mode_set_adapter()
{
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	return vga;
}

TEST(TextCells, AfterTheModeSet)
{
	vga_adapter vga = mode_set_adapter();
	text_cells picture;
	compose_cells(vga, code_pages[0], picture);
	for (const auto &row : picture.cells) {
		for (const text_cell &cell : row)
			ASSERT_EQ(cell, (text_cell{0x20, 7, 0}));
	}
	EXPECT_EQ(picture.cursor_row, 0);
	EXPECT_EQ(picture.cursor_column, 0);
}

TEST(TextCells, CellsAsGlyphsAndColours)
{
	// The high byte of a cell holds the colours: 0x5A41 is code 0x41 with foreground 0xA = 10 on
	// background 5. In 0xDA41 the top bit is the blink bit; without it 0xDA is 0x5A, so the same
	// colours are expected.
	struct cell_case {
		uint16_t value;
		text_cell shown;
		unsigned page = 437;   // the code page the PC holds
	};
	// clang-format off
	const cell_case cases[] = {
		{0x5A41, {'A', 10, 5}},
		{0x5A00, {0x20, 10, 5}},     // code 0 draws empty
		{0x0000, {0x20, 0, 0}},
		{0x5A01, {0x263A, 10, 5}},   // the control codes are glyphs
		{0x5A0D, {0x266A, 10, 5}},
		{0x5A7F, {0x2302, 10, 5}},
		{0x1FB0, {0x2591, 15, 1}},
		{0xDA41, {'A', 10, 5}},      // the blink bit is not shown
		{0x5A80, {0xC7, 10, 5}},
		{0x5A80, {0x0410, 10, 5}, 866},   // a code is the character of the code page held
		{0x5A01, {0x263A, 10, 5}, 866},
	};
	// clang-format on
	vga_adapter vga = mode_set_adapter();
	for (const cell_case &c : cases) {
		SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.page));
		// Row 3, column 7 of memory. With no preset row scan it is also row 3, column 7 of the
		// picture, and each case overwrites the one before it.
		vga.cells[80 * 3 + 7] = c.value;
		text_cells picture;
		compose_cells(vga, *code_page_find(c.page), picture);
		EXPECT_EQ(picture.cells[3][7], c.shown);
	}
}

TEST(TextCells, PresetRowScanRoundsToWholeRows)
{
	// The terminal can't show part of a row, so the preset, in scan lines of a 16-line row, goes
	// to the nearest whole row: 7 stays at row 0, 8 moves on to row 1.
	struct preset_case {
		uint8_t preset;
		unsigned first_row;   // display memory row shown at the top
		int cursor_row;       // of a cursor on memory row 1
	};
	const preset_case cases[] = {{0, 0, 1}, {1, 0, 1}, {7, 0, 1}, {8, 1, 0}, {15, 1, 0}};
	vga_adapter vga = mode_set_adapter();
	// Marks the first cell of each memory row with its own ASCII code, 0x40 for row 0 up to 0x5A
	// for row 26, so the code point read back names the row shown.
	for (unsigned row = 0; row < 27; row++)
		vga.cells[row * 80] = (uint16_t)(0x0740 + row);
	// Cell 85 is row 1, column 5. Only the low byte is written, which relies on the mode set
	// leaving the high byte 0.
	vga.crtc[CRTC_CURSOR_LOW] = 80 + 5;
	for (const preset_case &c : cases) {
		SCOPED_TRACE(c.preset);
		vga.crtc[CRTC_PRESET_ROW_SCAN] = c.preset;
		text_cells picture;
		compose_cells(vga, code_pages[0], picture);
		EXPECT_EQ(picture.cells[0][0].code_point, 0x40 + c.first_row);
		EXPECT_EQ(picture.cells[24][0].code_point, 0x40 + c.first_row + 24);
		// The cursor belongs to a memory row, so when the picture starts at row 1 the cursor on
		// that row comes out at row 0; its column stays.
		EXPECT_EQ(picture.cursor_row, c.cursor_row);
		EXPECT_EQ(picture.cursor_column, 5);
	}
}

TEST(TextCells, CursorHiddenOrOffThePicture)
{
	vga_adapter vga = mode_set_adapter();
	text_cells picture;
	// Bit 0x20 of the cursor start register turns the cursor off, which the picture reports as row
	// -1.
	vga.crtc[CRTC_CURSOR_START] |= 0x20;
	compose_cells(vga, code_pages[0], picture);
	EXPECT_EQ(picture.cursor_row, -1);

	// Clears the off bit again, so that the next -1 can come only from the cursor's position.
	vga.crtc[CRTC_CURSOR_START] = 0x0D;
	vga.crtc[CRTC_CURSOR_HIGH] = 2000 >> 8;   // the incoming row, below the picture
	vga.crtc[CRTC_CURSOR_LOW] = 2000 & 0xFF;
	compose_cells(vga, code_pages[0], picture);
	EXPECT_EQ(picture.cursor_row, -1);
	// Half a row rounds up to one, so memory row 25, where cell 2000 lies, becomes the last row of
	// the picture and the cursor shows.
	vga.crtc[CRTC_PRESET_ROW_SCAN] = 8;
	compose_cells(vga, code_pages[0], picture);
	EXPECT_EQ(picture.cursor_row, 24);
	EXPECT_EQ(picture.cursor_column, 0);
}

TEST(TextCells, SamePictureSeesEveryChange)
{
	vga_adapter vga = mode_set_adapter();
	text_cells before, after;
	compose_cells(vga, code_pages[0], before);
	compose_cells(vga, code_pages[0], after);
	EXPECT_TRUE(same_cells(before, after));

	// The last cell shown, row 24, column 79. It keeps colour 7 on 0, so the code alone makes the
	// difference.
	vga.cells[1999] = 0x0721;
	compose_cells(vga, code_pages[0], after);
	EXPECT_FALSE(same_cells(before, after));

	// A fresh adapter undoes the cell change, leaving the hidden cursor as the only difference
	// from the first picture.
	vga = mode_set_adapter();
	vga.crtc[CRTC_CURSOR_START] |= 0x20;
	compose_cells(vga, code_pages[0], after);
	EXPECT_FALSE(same_cells(before, after));

	// Display memory that is not shown makes no change.
	vga = mode_set_adapter();
	vga.cells[2000] = 0x5A41;
	compose_cells(vga, code_pages[0], after);
	EXPECT_TRUE(same_cells(before, after));
}

TEST(TextCells, RollOfWholeRows)
{
	struct roll_case {
		const char *name;
		unsigned moved;   // rows display memory moved up between the two frames
		uint8_t preset;   // preset row scan of the second frame
		bool changed;     // a cell in the middle changed too
		unsigned roll;
	};
	// The roll expected is the rows moved plus the rounded preset: one row moved and a preset of 8
	// make 2. Three rows moved give 0, as does any other change in the picture, which means no
	// roll to use.
	const roll_case cases[] = {
		{"PresetHalfARow", 0, 8, false, 1},     {"RowMove", 1, 0, false, 1},
		{"RowMoveAndHalfARow", 1, 8, false, 2}, {"ThreeRows", 3, 0, false, 0},
		{"RowMoveWithAChange", 1, 0, true, 0},  {"OnlyAChange", 0, 0, true, 0},
	};
	vga_adapter vga = mode_set_adapter();
	// Row r gets one mark, code 0x41 + r at column r, on otherwise blank cells. No two of these
	// rows are equal, so only the true distance can match.
	for (unsigned row = 0; row < 30; row++)
		vga.cells[row * 80 + row % 80] = (uint16_t)(0x5A41 + row);
	text_cells before;
	compose_cells(vga, code_pages[0], before);
	for (const roll_case &c : cases) {
		SCOPED_TRACE(c.name);
		vga_adapter next = vga;
		// Cells past the bound keep the values copied from the first frame, as there is nothing
		// below them to move up.
		for (unsigned cell = 0; cell + c.moved * 80 < DISPLAY_CELLS; cell++)
			next.cells[cell] = vga.cells[cell + c.moved * 80];
		next.crtc[CRTC_PRESET_ROW_SCAN] = c.preset;
		if (c.changed)
			next.cells[12 * 80 + 40] = 0x0721;
		text_cells after;
		compose_cells(next, code_pages[0], after);
		EXPECT_EQ(cells_roll(before, after), c.roll);
		// Where a roll is reported, each row that stays on screen must equal the one that many
		// rows lower before. The last rows are new and are left out; a roll of 0 skips the loop.
		for (unsigned row = 0; c.roll && row + c.roll < VGA_ROWS; row++)
			EXPECT_TRUE(same_row(before, row + c.roll, after, row));
	}
}

TEST(TerminalColours, DepthFromWhatTheTerminalHas)
{
	struct depth_case {
		int colours;
		bool can_change;
		bool rgb;
		colour_depth depth;
	};
	// The count alone isn't enough for the better depths: 256 colours give the palette only if
	// they can be changed, and direct colour needs both the 0x1000000 colours and the rgb flag.
	const depth_case cases[] = {
		{0, false, false, COLOURS_NONE},
		{8, false, false, COLOURS_8},
		{8, true, false, COLOURS_8},
		{16, false, false, COLOURS_16},
		{256, false, false, COLOURS_16},
		{256, true, false, COLOURS_PALETTE},
		{0x1000000, false, true, COLOURS_DIRECT},
		{256, false, true, COLOURS_16},
	};
	for (const depth_case &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.colours << " " << c.can_change << " " << c.rgb);
		EXPECT_EQ(choose_colour_depth(c.colours, c.can_change, c.rgb), c.depth);
	}
}

TEST(TerminalColours, VgaColoursOnEachDepth)
{
	struct colour_case {
		uint8_t vga;
		int ansi;    // COLOURS_16 and COLOURS_PALETTE
		int eight;   // COLOURS_8 foreground
		bool bold;   // COLOURS_8 foreground
		int rgb;     // COLOURS_DIRECT
	};
	// VGA has blue in bit 0 and red in bit 2, the terminal's numbering the other way round: 1
	// becomes 4, 3 becomes 6, and bright 9 becomes 12. With eight colours the bright bit is
	// dropped from the number and shown as bold, so 8 is bold 0.
	const colour_case cases[] = {
		{0, 0, 0, false, 0x000000},  {1, 4, 4, false, 0x0000AA},  {2, 2, 2, false, 0x00AA00},
		{3, 6, 6, false, 0x00AAAA},  {4, 1, 1, false, 0xAA0000},  {5, 5, 5, false, 0xAA00AA},
		{6, 3, 3, false, 0xAA5500},  {7, 7, 7, false, 0xAAAAAA},  {8, 8, 0, true, 0x555555},
		{9, 12, 4, true, 0x5555FF},  {10, 10, 2, true, 0x55FF55}, {11, 14, 6, true, 0x55FFFF},
		{12, 9, 1, true, 0xFF5555},  {13, 13, 5, true, 0xFF55FF}, {14, 11, 3, true, 0xFFFF55},
		{15, 15, 7, true, 0xFFFFFF},
	};
	for (const colour_case &c : cases) {
		SCOPED_TRACE(c.vga);
		// Starts as true so that the check after the first call proves the function writes false,
		// not that it leaves the flag alone.
		bool bold = true;
		EXPECT_EQ(terminal_foreground(COLOURS_16, c.vga, bold), c.ansi);
		EXPECT_FALSE(bold);
		EXPECT_EQ(terminal_foreground(COLOURS_PALETTE, c.vga, bold), c.ansi);
		EXPECT_EQ(terminal_foreground(COLOURS_DIRECT, c.vga, bold), c.rgb);
		EXPECT_EQ((int)vga_colours[c.vga], c.rgb);
		EXPECT_EQ(terminal_foreground(COLOURS_8, c.vga, bold), c.eight);
		EXPECT_EQ(bold, c.bold);
		// A background has no bold to carry brightness, so with eight colours 9 and 1 both come
		// out as 4.
		EXPECT_EQ(terminal_background(COLOURS_8, c.vga), c.eight);
		EXPECT_EQ(terminal_background(COLOURS_16, c.vga), c.ansi);
	}
}

}
