// The picture grown into the window's DIB: the 4:3 place in the middle, every
// dot the picture's dot under its middle, and a roll grown in part equal to
// its picture grown whole.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "grown_picture.h"
#include "picture.h"
#include "tall_picture.h"

namespace {

// A font whose glyph lines tell code and line apart, with blank lines as real fonts have.
vga_font test_font()
{
	vga_font font;
	for (int c = 0; c < 256; c++)
		for (int l = 0; l < 16; l++)
			font.glyphs[c][l] = l < 2 || l > 13 ? 0 : (uint8_t)(c * 7 + 29 * l);
	return font;
}

// Rows of text with blank rows between them, as a document rolls.
void fill_cells(vga_adapter &vga)
{
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	// The cursor off, as the reader sets it: only then can a roll be grown in part.
	vga.crtc[CRTC_CURSOR_START] = 0x2D;
	for (int i = 0; i < 27 * 80; i++)
		vga.cells[i] = (i / 80) % 3 == 2 ? 0x5A20 : (uint16_t)(0x1E00 | (0x21 + (i * 13) % 200));
}

// The DIB's rows, the place's width of each.
std::vector<uint8_t> shown_dots(const grown_picture &view)
{
	std::vector<uint8_t> dots;
	for (int y = 0; y < view.place.height; y++) {
		const uint8_t *row = view.rows.data() + (size_t)y * view.stride;
		dots.insert(dots.end(), row, row + view.place.width);
	}
	return dots;
}

TEST(GrownPicture, EveryFrameOfARollShowsItsPictureWithSharpDots)
{
	struct size_case {
		int width, height;
		picture_rect place;   // where the picture must stand
	};
	const size_case cases[] = {
		{720, 540, {0, 0, 720, 540}},   {1067, 800, {0, 0, 1067, 800}},     {1000, 500, {167, 0, 666, 500}},
		{400, 600, {0, 150, 400, 300}}, {1920, 1080, {240, 0, 1440, 1080}},
	};
	vga_font font = test_font();
	vga_adapter vga;
	fill_cells(vga);
	std::vector<uint8_t> picture(PICTURE_DOTS);
	for (const size_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
		grown_picture view;
		EXPECT_TRUE(grown_resize(view, c.width, c.height));
		EXPECT_FALSE(grown_resize(view, c.width, c.height));
		EXPECT_EQ(memcmp(&view.place, &c.place, sizeof c.place), 0)
			<< view.place.x << "," << view.place.y << " " << view.place.width << "x" << view.place.height;
		EXPECT_EQ(view.stride % 4, 0);
		fill_cells(vga);
		tall_picture tall;
		int rolls = 0;
		// Presets as the roll takes them; at 16 the cells move up a row and the preset goes back to 0.
		for (int step = 0; step < 40; step++) {
			SCOPED_TRACE(testing::Message() << "step " << step);
			int preset = step % 16;
			vga.crtc[CRTC_PRESET_ROW_SCAN] = (uint8_t)preset;
			if (step > 0 && preset == 0) {
				memmove(vga.cells, vga.cells + 80, 26 * 80 * sizeof vga.cells[0]);
				// The row that comes in is written below the screen's last one.
				for (int i = 25 * 80; i < 26 * 80; i++)
					vga.cells[i] = (uint16_t)(0x4F00 | (0x41 + (i + step) % 26));
			}
			picture_change change = tall.update(vga, font, 0);
			rolls += change == PICTURE_ROLLED;
			grown_take(view, tall, change);
			row_span span = grown_show(view, picture_first_line(vga));
			EXPECT_EQ(span.first, 0);
			EXPECT_EQ(span.end, c.place.height);
			picture_draw(vga, font, 0, picture.data());
			std::vector<uint8_t> dots = shown_dots(view);
			for (int y = 0; y < c.place.height; y++) {
				for (int x = 0; x < c.place.width; x++) {
					// The dot under the middle of each of the window's dots.
					int px = (2 * x + 1) * PICTURE_WIDTH / (2 * c.place.width);
					int py = (2 * y + 1) * PICTURE_HEIGHT / (2 * c.place.height);
					ASSERT_EQ(dots[(size_t)y * c.place.width + x],
						  picture[(size_t)py * PICTURE_WIDTH + px])
						<< "dot " << x << ", " << y;
				}
			}
			// Shown again unchanged, no row is put anew.
			span = grown_show(view, picture_first_line(vga));
			EXPECT_EQ(span.first, span.end);
		}
		// The rolls went by the rows grown in part, not the whole picture.
		EXPECT_EQ(rolls, 2);
	}
}

TEST(GrownPicture, OpensAtTheSizesOfTheWindowOnX)
{
	struct opening_case {
		int work_width, work_height, width, height;
	};
	const opening_case cases[] = {
		{1024, 768, 720, 540},    {1280, 1024, 1067, 800},  {1920, 1040, 1067, 800},
		{1920, 1400, 1600, 1200}, {3840, 2100, 2133, 1600}, {640, 480, 720, 540},
	};
	for (const opening_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.work_width << "x" << c.work_height);
		picture_rect client = window_opening_client(c.work_width, c.work_height);
		EXPECT_EQ(client.width, c.width);
		EXPECT_EQ(client.height, c.height);
	}
}

}
