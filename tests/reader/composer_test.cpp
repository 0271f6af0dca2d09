// How document bytes become rows of cells: line ends, tabs, width, blocks.
#include <gtest/gtest.h>

#include <string.h>

#include "machine.h"
#include "pc_fixture.h"
#include "reader.h"

namespace {

std::vector<uint16_t> row_of(std::vector<uint16_t> head)
{
	head.resize(80, 0x0000);
	return head;
}

struct composer_case {
	const char *name;
	std::string document;
	std::vector<std::vector<uint16_t>> rows;   // row 25 after each call; the last call ends the document
};

const std::string block(BLOCK_SIZE, 'x');

const composer_case composer_cases[] = {
	{"TwoLinesCrLf", std::string("abc\r\ndef\r\n", 10), {text_row("abc"), text_row("def")}},
	{"TabIsThreeBlankCells", "a\tb\r", {row_of({0x5A61, 0, 0, 0, 0x5A62})}},
	{"TabsFirstAndTwoInARow", "\ta\t\tb\r", {row_of({0, 0, 0, 0x5A61, 0, 0, 0, 0, 0, 0, 0x5A62})}},
	{"NulSpaceTab", std::string("a\0 \tb\r", 6), {row_of({0x5A61, 0x5A00, 0x5A20, 0, 0, 0, 0x5A62})}},
	{"EmptyLine", "\r\nz\r\n", {text_row(""), text_row("z")}},
	{"EightyColumnsNoBlackout", std::string(80, 'q') + "\r\n", {text_row(std::string(80, 'q'))}},
	{"SeventyNineColumnsBlackOutTheLast", std::string(79, 'q') + "\r\n", {text_row(std::string(79, 'q'))}},
	{"HundredColumnsCutAtEighty",
	 std::string(100, 'q') + "\r\nnext\r\n",
	 {text_row(std::string(80, 'q')), text_row("next")}},
	{"LoneCrEndsLineCrCrGivesEmptyLine", "a\r\rb", {text_row("a"), text_row(""), text_row("b")}},
	{"LoneLfIsAGlyph", "a\nb\r", {row_of({0x5A61, 0x5A0A, 0x5A62})}},
	{"LfCrShowsLfThenEnds", "a\n\rb\r", {row_of({0x5A61, 0x5A0A}), text_row("b")}},
	{"OnlyTheFirstLfIsSwallowed", "a\r\n\nb\r\n", {text_row("a"), row_of({0x5A0A, 0x5A62})}},
	{"LastLineWithoutCr", "a\r\nend", {text_row("a"), text_row("end")}},
	{"EndsAtControlZ", "a\r\n\x1a", {text_row("a"), row_of({0x5A1A})}},
	{"EmptyDocument", "", {text_row("")}},
	{"ExactlyOneBlockEndingCrLf", std::string(BLOCK_SIZE - 2, 'y') + "\r\n", {text_row(std::string(80, 'y'))}},
	{"CrEndsOneBlockLfStartsTheNext",
	 std::string(BLOCK_SIZE - 1, 'y') + "\r\nz\r\n",
	 {text_row(std::string(80, 'y')), text_row("z")}},
	{"TabEndsABlock", "ab" + std::string(BLOCK_SIZE - 3, 'c') + "\tz\r\n", {text_row("ab" + std::string(78, 'c'))}},
	{"LineAcrossThreeBlocks",
	 "s" + block + block + "\r\nt\r\n",
	 {text_row("s" + std::string(79, 'x')), text_row("t")}},
};

void PrintTo(const composer_case &c, std::ostream *os)
{
	*os << c.name;
}

class ComposerCases : public ::testing::TestWithParam<composer_case> {};

TEST_P(ComposerCases, RowsAndEnd)
{
	const composer_case &c = GetParam();
	std::vector<composed_line> lines = compose_all(c.document);
	ASSERT_EQ(lines.size(), c.rows.size());
	for (size_t i = 0; i < lines.size(); i++) {
		SCOPED_TRACE("line " + std::to_string(i));
		EXPECT_EQ(lines[i].row, c.rows[i]);
		EXPECT_EQ(lines[i].ended, i + 1 == lines.size());
	}
}

INSTANTIATE_TEST_SUITE_P(Composer, ComposerCases, ::testing::ValuesIn(composer_cases),
			 [](const auto &info) { return std::string(info.param.name); });

TEST(Composer, TabAtColumn78IsCutAtTheRowButWrittenIntoTheReserveRow)
{
	std::vector<composed_line> lines = compose_all(std::string(78, 'w') + "\tv\r\n");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].row, text_row(std::string(78, 'w')));
	// The tab runs on into row 26 and the v after it lands at column 81.
	EXPECT_EQ(cells(pc.vga, INCOMING_ROW_CELL + 78, 5), (std::vector<uint16_t>{0, 0, 0, 0x5A76, 0x0720}));
}

TEST(Composer, TabAtTheEndOfDisplayMemoryIsCutThere)
{
	// One column is left in display memory when the tab comes: one blank there, nothing past it.
	const unsigned room = DISPLAY_CELLS - INCOMING_ROW_CELL;
	std::vector<composed_line> lines = compose_all(std::string(room - 1, 'k') + "\tz\r\n");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(pc.vga.cells[DISPLAY_CELLS - 2], 0x5A6B);
	EXPECT_EQ(pc.vga.cells[DISPLAY_CELLS - 1], 0x0000);
	// The CRTC registers lie right behind display memory in the emulated adapter.
	vga_adapter fresh;
	adapter_reset(fresh);
	adapter_set_mode(fresh, 0x03);
	EXPECT_EQ(memcmp(fresh.crtc, pc.vga.crtc, sizeof fresh.crtc), 0);
}

TEST(Composer, LineLongerThanDisplayMemoryIsDroppedPastItsEndAndNeverWraps)
{
	// Past 65,536 columns a 16-bit column would wrap round and overwrite the visible row.
	const unsigned length = 70000;
	std::string line(length, 'k');
	line[65536] = 'W';
	line[65536 + 1] = 'W';
	std::vector<composed_line> lines = compose_all(line + "\r\nafter\r\n");
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1].row, text_row("after"));
	EXPECT_TRUE(lines[1].ended);

	// Compose only the long line again and look at all of display memory behind row 25.
	compose_all(line + "\r\n");
	const unsigned last = DISPLAY_CELLS - 1;
	EXPECT_EQ(pc.vga.cells[INCOMING_ROW_CELL], 0x5A6B);
	EXPECT_EQ(pc.vga.cells[last], 0x5A6B);
	for (unsigned cell = INCOMING_ROW_CELL; cell <= last; cell++)
		ASSERT_EQ(pc.vga.cells[cell], 0x5A6B) << "cell " << cell;
	// Rows above the incoming row keep what the mode set left there.
	EXPECT_EQ(pc.vga.cells[INCOMING_ROW_CELL - 1], 0x0720);
}

}
