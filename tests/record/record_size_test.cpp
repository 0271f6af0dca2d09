// The recording's sizes: whole dots grown, and 4:3 with the lines the window repeats.
#include <SDL.h>
#include <gtest/gtest.h>

#include "picture.h"
#include "record_format.h"
#include "record_size.h"
#include "surface_view.h"

namespace {

TEST(RecordSize, FourThreeShowsTheLinesTheWindowShows)
{
	for (int scale = 1; scale <= RECORD_SCALE_MAX; scale++) {
		SCOPED_TRACE("scale " + std::to_string(scale));
		record_size size = record_size_of(scale, true);
		ASSERT_EQ(size.width, 720 * scale);
		ASSERT_EQ(size.height, 540 * scale);
		// A window of exactly that size is all picture, no bars.
		SDL_Surface *surface =
			SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
		ASSERT_NE(surface, nullptr);
		surface_view view;
		ASSERT_TRUE(view_attach(view, surface));
		EXPECT_EQ(size.lines, view.lines);
		EXPECT_EQ(size.columns, view.columns);
		SDL_FreeSurface(surface);
	}
}

TEST(RecordSize, SquareDotsGrowWhole)
{
	record_size size = record_size_of(3, false);
	ASSERT_EQ(size.width, 2160);
	ASSERT_EQ(size.height, 1200);
	std::vector<uint8_t> picture(PICTURE_WIDTH * PICTURE_HEIGHT), frame((size_t)size.width * size.height);
	for (size_t i = 0; i < picture.size(); i++)
		picture[i] = (uint8_t)(i * 7 % 16);
	record_grow(size, picture.data(), frame.data());
	for (int y = 0; y < size.height; y += 59) {
		for (int x = 0; x < size.width; x += 13)
			ASSERT_EQ(frame[(size_t)y * size.width + x], picture[(size_t)(y / 3) * PICTURE_WIDTH + x / 3])
				<< x << "," << y;
	}
}

TEST(RecordFormat, TheNameEndsInTheFormat)
{
	struct {
		const char *name;
		bool known;
		record_format format;
	} cases[] = {
		{"roll.gif", true, RECORD_GIF},       {"out/ROLL.MP4", true, RECORD_MP4},
		{"a.b/roll.webm", true, RECORD_WEBM}, {"roll.gif.part", false, RECORD_GIF},
		{"roll", false, RECORD_GIF},          {".gif", false, RECORD_GIF},
		{"dir.gif/roll", false, RECORD_GIF},  {"roll.avi", false, RECORD_GIF},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		record_format format = RECORD_GIF;
		ASSERT_EQ(record_format_of(c.name, format), c.known);
		if (c.known) {
			EXPECT_EQ(format, c.format);
		}
	}
}

}
