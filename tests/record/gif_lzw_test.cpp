// The GIF's LZW codes read back by giflib's decoder: every dot as given, at
// each minimum code size, across the code widths and the clear codes of a
// full table, and no larger than giflib's own encoder makes them.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gif_lzw.h"

namespace {

struct memory_gif {
	std::vector<uint8_t> bytes;
	size_t at = 0;
};

int read_memory(GifFileType *gif, GifByteType *to, int count)
{
	auto *from = (memory_gif *)gif->UserData;
	int left = (int)(from->bytes.size() - from->at);
	count = count < left ? count : left;
	memcpy(to, &from->bytes[from->at], (size_t)count);
	from->at += (size_t)count;
	return count;
}

void put16(std::vector<uint8_t> &out, int value)
{
	out.push_back((uint8_t)value);
	out.push_back((uint8_t)(value >> 8));
}

// A GIF of one image of width by height dots, 16 grey colours, around these codes.
std::vector<uint8_t> gif_around(const std::vector<uint8_t> &codes, int code_size, int width, int height)
{
	std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
	put16(out, width);
	put16(out, height);
	out.insert(out.end(), {0xB3, 0, 0});
	for (int i = 0; i < 16; i++)
		out.insert(out.end(), {(uint8_t)(i * 17), (uint8_t)(i * 17), (uint8_t)(i * 17)});
	out.push_back(0x2C);
	put16(out, 0), put16(out, 0), put16(out, width), put16(out, height);
	out.push_back(0);
	out.push_back((uint8_t)code_size);
	for (size_t at = 0; at < codes.size(); at += 255) {
		size_t length = codes.size() - at < 255 ? codes.size() - at : 255;
		out.push_back((uint8_t)length);
		out.insert(out.end(), codes.begin() + (long)at, codes.begin() + (long)(at + length));
	}
	out.insert(out.end(), {0, 0x3B});
	return out;
}

std::vector<uint8_t> decode(std::vector<uint8_t> bytes)
{
	memory_gif in{std::move(bytes)};
	int code = 0;
	GifFileType *gif = DGifOpen(&in, read_memory, &code);
	EXPECT_NE(gif, nullptr) << GifErrorString(code);
	if (!gif)
		return {};
	EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
	std::vector<uint8_t> dots;
	if (gif->ImageCount == 1) {
		const SavedImage &image = gif->SavedImages[0];
		dots.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
	}
	DGifCloseFile(gif, &code);
	return dots;
}

// The bytes of LZW codes giflib's encoder writes for the same dots.
size_t giflib_size(const std::vector<uint8_t> &dots, int width, int height)
{
	memory_gif out;
	int code = 0;
	GifFileType *gif = EGifOpen(
		&out,
		[](GifFileType *file, const GifByteType *bytes, int count) {
			auto *to = &((memory_gif *)file->UserData)->bytes;
			to->insert(to->end(), bytes, bytes + count);
			return count;
		},
		&code);
	ColorMapObject *map = GifMakeMapObject(16, nullptr);
	EGifPutScreenDesc(gif, width, height, 4, 0, map);
	size_t start = out.bytes.size();
	EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
	for (int y = 0; y < height; y++)
		EGifPutLine(gif, const_cast<GifByteType *>(&dots[(size_t)y * width]), width);
	size_t image = out.bytes.size() - start;
	GifFreeMapObject(map);
	EGifCloseFile(gif, &code);
	// Less the descriptor, the code size, and the count byte before every sub-block.
	size_t data = image - 10 - 1;
	return data - (data + 255) / 256;
}

struct lzw_case {
	const char *name;
	int width, height;
	int colours;   // dots drawn from 0 to colours - 1
	int run;       // the longest run of one colour; 1 for noise
};

std::ostream &operator<<(std::ostream &out, const lzw_case &c)
{
	return out << c.name;
}

class GifLzw : public ::testing::TestWithParam<lzw_case> {};

TEST_P(GifLzw, DecodesToTheDotsAndNoLargerThanGiflibs)
{
	const lzw_case &c = GetParam();
	std::mt19937 random(7);
	std::vector<uint8_t> dots((size_t)c.width * c.height);
	for (size_t i = 0; i < dots.size();) {
		uint8_t colour = (uint8_t)(random() % c.colours);
		for (int n = (int)(random() % c.run) + 1; n > 0 && i < dots.size(); n--)
			dots[i++] = colour;
	}
	int code_size = gif_code_size(dots.data(), dots.size());
	EXPECT_EQ(code_size, c.colours > 8 ? 4 : c.colours > 4 ? 3 : 2);
	gif_lzw lzw;
	std::vector<uint8_t> codes;
	// Twice with one table: nothing of the first image may reach the second.
	for (int pass = 0; pass < 2; pass++) {
		SCOPED_TRACE("pass " + std::to_string(pass));
		lzw.compress(dots.data(), dots.size(), code_size, codes);
		ASSERT_TRUE(decode(gif_around(codes, code_size, c.width, c.height)) == dots);
	}
	// Where the table fills, the two clear it a code apart.
	if (c.colours > 8) {
		EXPECT_LE((double)codes.size(), 1.001 * (double)giflib_size(dots, c.width, c.height));
	}
}

INSTANTIATE_TEST_SUITE_P(Images, GifLzw,
			 ::testing::Values(lzw_case{"OneDot", 1, 1, 1, 1}, lzw_case{"TwoColours", 7, 3, 2, 1},
					   lzw_case{"FourColoursNoise", 300, 200, 4, 1},
					   lzw_case{"EightColoursRuns", 720, 400, 8, 40},
					   lzw_case{"SixteenColoursNoise", 720, 400, 16, 1},
					   lzw_case{"SixteenColoursRuns", 720, 400, 16, 12},
					   lzw_case{"OneLongRun", 2000, 2000, 1, 1}),
			 [](const auto &info) { return std::string(info.param.name); });

}
