// The console's cells of a frame: characters of the code page held, the
// attribute byte as the console takes it, and which rows a frame changes.
#include <gtest/gtest.h>

#include "adapter.h"
#include "code_page.h"
#include "console_cells.h"
#include "text_cells.h"

namespace {

console_cells cells_of(const vga_adapter &vga, unsigned page)
{
	text_cells text;
	compose_cells(vga, *code_page_find(page), text);
	console_cells cells;
	console_cells_from(text, cells);
	return cells;
}

TEST(ConsoleCells, CharactersAndAttributesOfTheCodePageHeld)
{
	struct cell_case {
		uint16_t value;
		WCHAR character;
		WORD attribute;
		unsigned page = 437;
	};
	const cell_case cases[] = {
		{0x5A41, L'A', 0x5A},        {0x1FB0, 0x2591, 0x1F},
		{0x5A01, 0x263A, 0x5A},   // the control codes are glyphs
		{0xDA41, L'A', 0x5A},     // the blink bit is not the console's bright background
		{0x5A80, 0x0410, 0x5A, 866},
	};
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	for (const cell_case &c : cases) {
		SCOPED_TRACE(c.value);
		vga.cells[VGA_COLUMNS + 3] = c.value;
		console_cells cells = cells_of(vga, c.page);
		EXPECT_EQ(cells.cells[1][3].Char.UnicodeChar, c.character);
		EXPECT_EQ(cells.cells[1][3].Attributes, c.attribute);
	}
}

TEST(ConsoleCells, TheRowsAFrameChanges)
{
	console_cells before = {};
	struct rows_case {
		std::vector<int> changed;
		bool any;
		int first, last;
	};
	const rows_case cases[] = {
		{{}, false, 0, 0},      {{0}, true, 0, 0},      {{24}, true, 24, 24},
		{{3, 17}, true, 3, 17}, {{0, 24}, true, 0, 24},
	};
	for (const rows_case &c : cases) {
		SCOPED_TRACE(c.changed.size());
		console_cells after = before;
		for (int row : c.changed)
			after.cells[row][79].Attributes = 0x5A;
		int first = -1, last = -1;
		ASSERT_EQ(changed_rows(before, after, first, last), c.any);
		if (c.any) {
			EXPECT_EQ(first, c.first);
			EXPECT_EQ(last, c.last);
		}
	}
}

}   // namespace
