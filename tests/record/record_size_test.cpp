// The recording's sizes: whole dots grown, and 4:3 with the lines the window repeats.
#include <gtest/gtest.h>

#include "picture.h"
#include "picture_scale.h"
#include "record_format.h"
#include "record_size.h"

namespace {

// The one scaler every output shows the picture through: each dot the picture's dot under its middle.
TEST(PictureScale, EachDotShowsTheDotUnderItsMiddle)
{
	struct scale_case {
		int count, size;
		std::vector<int> map;
	} cases[] = {
		{3, 3, {0, 1, 2}},
		{6, 3, {0, 0, 1, 1, 2, 2}},
		{5, 3, {0, 0, 1, 2, 2}},   // grown by less than two: the middle dot once, the ends twice
		{4, 3, {0, 1, 1, 2}},
		{2, 5, {1, 3}},   // shrunk: the dots under the middles, not the first of each share
		{3, 8, {1, 4, 6}},
		{1, 720, {360}},
		{0, 720, {}},
	};
	for (const scale_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.count << " dots for " << c.size);
		EXPECT_EQ(picture_scale(c.count, c.size), c.map);
	}
	// Grown by whole numbers, every dot is repeated as often as any other.
	std::vector<int> lines = picture_scale(3 * PICTURE_HEIGHT, PICTURE_HEIGHT);
	for (int y = 0; y < 3 * PICTURE_HEIGHT; y++)
		ASSERT_EQ(lines[(size_t)y], y / 3) << y;
}

TEST(RecordSize, FourThreeShowsTheLinesTheWindowShows)
{
	for (int scale = 1; scale <= RECORD_SCALE_MAX; scale++) {
		SCOPED_TRACE("scale " + std::to_string(scale));
		record_size size = record_size_of(scale, true);
		ASSERT_EQ(size.width, 720 * scale);
		ASSERT_EQ(size.height, 540 * scale);
		// A window of exactly that size is all picture, no bars: it takes the same scaler.
		EXPECT_EQ(size.lines, picture_scale(size.height, PICTURE_HEIGHT));
		EXPECT_EQ(size.columns, picture_scale(size.width, PICTURE_WIDTH));
		// 4:3 repeats lines in a pattern: at scale 1 every fourth picture line twice.
		for (int y = 1; y < size.height; y++)
			ASSERT_LE(size.lines[(size_t)y] - size.lines[(size_t)y - 1], 1) << y;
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
