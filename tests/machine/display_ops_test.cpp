// The display operations on the emulated adapter: the retrace clock, the
// frame hash after each kind of write, and the ascending cell move.
#include <gtest/gtest.h>

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display.h"
#include "frontend.h"
#include "machine.h"
#include "scratch_dir.h"
#include "trace.h"

namespace {

class no_keys : public key_source {
public:
	bool ready(uint64_t) override { return false; }
	bool read(uint64_t, uint8_t &) override { return false; }
};

// A PC just after its first mode set, tracing into a file of a scratch directory.
class DisplayOps : public ::testing::Test {
protected:
	void SetUp() override
	{
		trace = fopen(trace_path().c_str(), "wb");
		trace_to(trace);
		machine_start(none_frontend(), &keys);
		set_text_mode();
	}
	void TearDown() override
	{
		trace_to(nullptr);
		fclose(trace);
	}
	std::string trace_path() const { return dir.path + "/trace"; }
	// The trace's last line.
	std::string last_line()
	{
		fflush(trace);
		std::ifstream file(trace_path(), std::ios::binary);
		std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		all.pop_back();
		return all.substr(all.rfind('\n') + 1);
	}
	scratch_dir dir;
	no_keys keys;
	FILE *trace = nullptr;
};

TEST_F(DisplayOps, RetraceBeginsOnlyFromTheDisplayPeriod)
{
	struct clock_case {
		const char *waits;              // R: wait_retrace, D: wait_display
		std::vector<uint64_t> frames;   // F after each wait
	};
	const clock_case cases[] = {
		{"R", {1}}, {"RR", {1, 1}}, {"RDR", {1, 1, 2}}, {"DDR", {0, 0, 1}}, {"RDRDDRR", {1, 1, 2, 2, 2, 3, 3}},
	};
	for (const clock_case &c : cases) {
		SCOPED_TRACE(c.waits);
		machine_start(none_frontend(), &keys);
		std::vector<uint64_t> frames;
		for (const char *w = c.waits; *w; w++) {
			if (*w == 'R')
				wait_retrace();
			else
				wait_display();
			frames.push_back(pc.frame);
			EXPECT_EQ(pc.in_retrace, *w == 'R');
		}
		EXPECT_EQ(frames, c.frames);
	}
}

TEST_F(DisplayOps, EveryKindOfWriteShowsInTheNextFrameHash)
{
	struct write_case {
		const char *name;
		void (*write)();
	};
	const write_case cases[] = {
		{"put_text_run", [] { put_text_run(2079, (const uint8_t *)"A", 1, 0x5A); }},
		{"fill_cells", [] { fill_cells(1000, 3, 0x1234); }},
		{"move_cells", [] { move_cells(0, 80, 2080); }},
		{"crtc_write preset row scan", [] { crtc_write(CRTC_PRESET_ROW_SCAN, 7); }},
		{"crtc_write cursor start", [] { crtc_write(CRTC_CURSOR_START, 0x2D); }},
	};
	fill_cells(80, 1, 0x5A42);   // something for the move to move
	for (const write_case &c : cases) {
		SCOPED_TRACE(c.name);
		wait_display();
		wait_retrace();
		wait_display();
		c.write();
		wait_retrace();
		char expected[64];
		snprintf(expected, sizeof expected, "%" PRIu64 " frame %016" PRIx64, pc.frame, adapter_hash(pc.vga));
		EXPECT_EQ(last_line(), expected);
	}
}

TEST_F(DisplayOps, TextRunsTakeTheAttributeAndStopAtTheEndOfDisplayMemory)
{
	struct text_case {
		uint16_t first;
		const char *text;
		uint16_t count;
		uint16_t length;               // what put_text_run returns
		std::vector<uint16_t> cells;   // from first on, up to the end of display memory or four cells
	};
	const text_case cases[] = {
		{100, "ab\xff", 3, 3, {0x5A61, 0x5A62, 0x5AFF, 0x0720}},
		{100, "ab", 0, 0, {0x0720, 0x0720, 0x0720, 0x0720}},
		{100, "a\x8d\x89\x0c\x0e\x08\x0a\rz", 9, 7, {0x5A61, 0x5A8D, 0x5A89, 0x5A0C}},
		{100, "ab\tz", 4, 2, {0x5A61, 0x5A62, 0x0720, 0x0720}},
		{100, "\rz", 2, 0, {0x0720, 0x0720, 0x0720, 0x0720}},
		{DISPLAY_CELLS - 2, "wxyz", 4, 4, {0x5A77, 0x5A78}},
		{DISPLAY_CELLS, "wxyz", 4, 4, {}},
		{0xFFFF, "wx\tz", 4, 2, {}},
	};
	for (const text_case &c : cases) {
		SCOPED_TRACE(c.first);
		set_text_mode();
		vga_adapter before = pc.vga;
		EXPECT_EQ(put_text_run(c.first, (const uint8_t *)c.text, c.count, 0x5A), c.length);
		std::vector<uint16_t> got;
		for (uint32_t cell = c.first; cell < DISPLAY_CELLS && got.size() < 4; cell++)
			got.push_back(pc.vga.cells[cell]);
		EXPECT_EQ(got, c.cells);
		// Nothing before first changes, nor the registers behind display memory.
		size_t before_first = c.first < DISPLAY_CELLS ? c.first * sizeof before.cells[0] : sizeof before.cells;
		EXPECT_EQ(memcmp(before.cells, pc.vga.cells, before_first), 0);
		EXPECT_EQ(memcmp(before.crtc, pc.vga.crtc, sizeof before.crtc), 0);
	}
}

TEST_F(DisplayOps, TextRunsOfEveryLengthStoreExactlyTheirCells)
{
	// Runs are stored in blocks: every length and place of the stop, near the start of
	// display memory and across its end, against the cells one at a time.
	std::vector<uint8_t> text(80);
	for (size_t i = 0; i < text.size(); i++)
		text[i] = (uint8_t)(0x21 + i * 7);
	const uint16_t firsts[] = {7, DISPLAY_CELLS - 70, DISPLAY_CELLS - 33, DISPLAY_CELLS - 16, DISPLAY_CELLS - 5};
	for (uint16_t first : firsts) {
		for (uint16_t count = 0; count <= text.size(); count++) {
			for (uint16_t stop = 0; stop <= count; stop++) {
				SCOPED_TRACE(std::to_string(first) + " count " + std::to_string(count) + " stop " +
					     std::to_string(stop));
				std::vector<uint8_t> run = text;
				if (stop < count)
					run[stop] = (count + stop) % 2 ? 0x0D : 0x09;
				if (count < run.size())
					run[count] = 0x0D;   // past count: never looked at
				set_text_mode();
				vga_adapter expected = pc.vga;
				for (uint32_t i = 0; i < stop && first + i < DISPLAY_CELLS; i++)
					expected.cells[first + i] = (uint16_t)(0x1F00 | run[i]);
				ASSERT_EQ(put_text_run(first, run.data(), count, 0x1F), stop);
				ASSERT_EQ(memcmp(expected.cells, pc.vga.cells, sizeof expected.cells), 0);
				ASSERT_EQ(memcmp(expected.crtc, pc.vga.crtc, sizeof expected.crtc), 0);
			}
		}
	}
}

TEST_F(DisplayOps, FillsOfEveryLengthStoreExactlyTheirCells)
{
	const uint16_t firsts[] = {7, DISPLAY_CELLS - 40, DISPLAY_CELLS - 9, DISPLAY_CELLS, 0xFFF0};
	for (uint16_t first : firsts) {
		for (uint16_t count = 0; count <= 40; count++) {
			SCOPED_TRACE(std::to_string(first) + " count " + std::to_string(count));
			set_text_mode();
			vga_adapter expected = pc.vga;
			for (uint32_t i = 0; i < count && first + i < DISPLAY_CELLS; i++)
				expected.cells[first + i] = 0x1E2B;
			fill_cells(first, count, 0x1E2B);
			ASSERT_EQ(memcmp(expected.cells, pc.vga.cells, sizeof expected.cells), 0);
			ASSERT_EQ(memcmp(expected.crtc, pc.vga.crtc, sizeof expected.crtc), 0);
		}
	}
}

TEST_F(DisplayOps, MoveCellsCopiesAscendingAndStopsAtTheEndOfDisplayMemory)
{
	for (uint16_t i = 0; i < 8; i++)
		fill_cells(i, 1, (uint16_t)(0x0100 + i));
	// Upwards over itself, as rep movsw does: the cells just written are copied on.
	move_cells(2, 0, 6);
	const uint16_t upward[8] = {0x0100, 0x0101, 0x0100, 0x0101, 0x0100, 0x0101, 0x0100, 0x0101};
	for (uint16_t i = 0; i < 8; i++)
		EXPECT_EQ(pc.vga.cells[i], upward[i]) << "cell " << i;

	// Cells that would lie past the last one are not copied, however many are asked for.
	fill_cells(DISPLAY_CELLS - 3, 1, 0x0A0A);
	move_cells(DISPLAY_CELLS - 2, DISPLAY_CELLS - 3, 100);
	EXPECT_EQ(pc.vga.cells[DISPLAY_CELLS - 1], 0x0A0A);
	move_cells(DISPLAY_CELLS - 10, DISPLAY_CELLS - 1, 100);
	EXPECT_EQ(pc.vga.cells[DISPLAY_CELLS - 10], 0x0A0A);
	EXPECT_EQ(pc.vga.cells[DISPLAY_CELLS - 9], 0x0720);

	// A move from or to past the last cell moves nothing at all.
	vga_adapter before = pc.vga;
	move_cells(0, DISPLAY_CELLS, 10);
	move_cells(DISPLAY_CELLS + 5, 0, 10);
	EXPECT_EQ(memcmp(before.cells, pc.vga.cells, sizeof before.cells), 0);
}

}
