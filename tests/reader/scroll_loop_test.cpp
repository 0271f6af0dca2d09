// The run as a whole: start-up, row cycles, drain and shutdown.
#include <gtest/gtest.h>

#include "pc_fixture.h"
#include "reader.h"

namespace {

// The rows of a screen snapshot that equal row, as row numbers.
std::vector<unsigned> rows_holding(const std::vector<uint16_t> &screen, const std::vector<uint16_t> &row)
{
	std::vector<unsigned> found;
	// Row r begins at cell r * 80, so the screen must hold 26 full rows and row at most 80 cells;
	// a row found twice gives two numbers.
	for (unsigned r = 0; r < 26; r++)
		if (std::equal(row.begin(), row.end(), screen.begin() + r * 80))
			found.push_back(r);
	return found;
}

TEST(ScrollLoop, MissingDocumentEndsWith255AndLeavesTheScreenAlone)
{
	run_result run = run_reader("", {}, true);
	EXPECT_EQ(run.status, 255);
	// These two events are the whole trace: no mode is set, no CRTC register written and no frame
	// shown.
	EXPECT_EQ(run.trace, (std::vector<std::string>{"0 open quorla.doc fail", "0 exit 255"}));
	EXPECT_FALSE(run.vga.mode_set);
	EXPECT_TRUE(run.key_points.empty());
}

struct cycle_case {
	const char *name;
	std::string document;
	size_t cycles;
};

// Cycles are lines plus 26. An empty document still counts as one line, 1 + 26 = 27, and a lone LF
// ends none. In the last case the long line and five bare CRs make 6 lines, so 32.
const cycle_case cycle_cases[] = {
	{"EmptyDocument", "", 27},
	{"OneLineCrLf", "one\r\n", 27},
	{"LastLineWithoutCr", "one\r\ntwo", 28},
	{"ThreeLines", "a\r\nb\r\nc\r\n", 29},
	{"OnlyLfLineEndsIsOneLine", "a\nb\nc\n", 27},
	{"SeveralBlocks", std::string(40000, 'z') + "\r\n" + std::string(5, '\r'), 32},
};

void PrintTo(const cycle_case &c, std::ostream *os)
{
	*os << c.name;
}

class CycleCounts : public ::testing::TestWithParam<cycle_case> {};

TEST_P(CycleCounts, LinesPlus26RowCyclesOf16FramesThenACleanScreen)
{
	run_result run = run_reader(GetParam().document);
	EXPECT_EQ(run.status, 0);
	ASSERT_EQ(run.key_points.size(), GetParam().cycles);
	// Without keys the step stays at one scan line a frame, so cycle 1 ends at frame 16 and cycle
	// 27 at frame 432.
	for (size_t i = 0; i < run.key_points.size(); i++)
		ASSERT_EQ(run.key_points[i], 16 * (i + 1)) << "cycle " << i + 1;

	// Shutdown: mode 0x03 again, rows 0 to 25 cleared, cursor shown, preset row scan 0.
	EXPECT_EQ(run.vga.mode, 0x03);
	// 0x0700 tells the shutdown's clearing from the reader's own blanks, 0x0000, and from the
	// 0x0720 a mode set leaves.
	EXPECT_EQ(cells(run.vga, 0, SCREEN_CELLS), std::vector<uint16_t>(SCREEN_CELLS, 0x0700));
	EXPECT_EQ(run.vga.crtc[0x08], 0x00);
	// Bit 5 turns the cursor off; start-up sets it by writing 2d.
	EXPECT_EQ(run.vga.crtc[0x0A] & 0x20, 0);
	std::vector<std::string> tail(run.trace.end() - 4, run.trace.end());
	const std::string f = std::to_string(16 * GetParam().cycles);
	EXPECT_EQ(tail[1], f + " close");
	EXPECT_EQ(tail[2], f + " mode 03");
	EXPECT_EQ(tail[3], f + " exit 0");
}

INSTANTIATE_TEST_SUITE_P(ScrollLoop, CycleCounts, ::testing::ValuesIn(cycle_cases),
			 [](const auto &info) { return std::string(info.param.name); });

TEST(ScrollLoop, StartUpReadsTheFirstBlockBeforeTouchingTheScreen)
{
	run_result run = run_reader("x\r\n");
	std::vector<std::string> head(run.trace.begin(), run.trace.begin() + 6);
	// The read asks for a whole block and gets the document's 3 bytes.
	EXPECT_EQ(head, (std::vector<std::string>{"0 open quorla.doc ok", "0 read 16384 3", "0 mode 03", "0 crtc 0a 2d",
						  "0 crtc 08 01", "1 frame c2dd4a7ac5f95433"}));
}

TEST(ScrollLoop, OneLineClimbsFromTheBottomAndLeavesAtTheTop)
{
	run_result run = run_reader("line\r\n");
	// The checks below index up to screens[26], so a shorter run must stop here.
	ASSERT_EQ(run.screens.size(), 27u);
	std::vector<uint16_t> line = text_row("line");
	// Composed into the incoming row in cycle 1, it shows at the bottom during cycle 2.
	for (size_t cycle = 1; cycle <= 26; cycle++) {
		SCOPED_TRACE("cycle " + std::to_string(cycle));
		// Row 25 after cycle 1, row 0 after cycle 26, and never in two rows at once.
		EXPECT_EQ(rows_holding(run.screens[cycle - 1], line), std::vector<unsigned>{unsigned(26 - cycle)});
	}
	EXPECT_TRUE(rows_holding(run.screens[26], line).empty());
}

TEST(ScrollLoop, LastDrainCycleLeavesOnlyBlankRows)
{
	run_result run = run_reader("a\r\nb\r\n");
	// The snapshot precedes the shutdown, so its blanks are still 0x0000.
	EXPECT_EQ(run.screens.back(), std::vector<uint16_t>(SCREEN_CELLS, 0x0000));
}

}
