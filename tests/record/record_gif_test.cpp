// A recorded GIF read back with giflib: each of its frames is the picture of
// the VGA frame that starts it, dot for dot, and its delays add up to the VGA's time.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture.h"
#include "record_run.h"
#include "record_writer.h"

namespace {

// Hundredths of a second, rounded, from the start of the run to the start of VGA frame n.
long vga_hundredths(uint64_t n)
{
	return lround((double)n * 100.0 / 70.086);
}

struct gif_frame {
	std::vector<uint8_t> rgb;   // the whole screen once this frame is up
	long start, delay;          // in hundredths of a second
	int left, top, width, height;
};

// Reads every frame of the GIF as it shows, each left in place under the next, its
// transparent dots showing what is under them.
std::vector<gif_frame> read_gif(const std::string &path, int &width, int &height, bool &loops)
{
	int code = 0;
	GifFileType *gif = DGifOpenFileName(path.c_str(), &code);
	EXPECT_NE(gif, nullptr) << GifErrorString(code);
	if (!gif)
		return {};
	EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
	width = gif->SWidth, height = gif->SHeight;
	EXPECT_NE(gif->SColorMap, nullptr);
	loops = false;
	std::vector<gif_frame> frames;
	std::vector<uint8_t> canvas((size_t)width * height * 3, 0);
	long time = 0;
	for (int i = 0; i < gif->ImageCount; i++) {
		const SavedImage &image = gif->SavedImages[i];
		for (int e = 0; e + 1 < image.ExtensionBlockCount; e++) {
			const ExtensionBlock &block = image.ExtensionBlocks[e];
			if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
			    memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
				loops = true;
		}
		GraphicsControlBlock control{};
		DGifSavedExtensionToGCB(gif, i, &control);
		EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
		const GifImageDesc &desc = image.ImageDesc;
		const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
		for (int y = 0; y < desc.Height; y++) {
			for (int x = 0; x < desc.Width; x++) {
				int index = image.RasterBits[y * desc.Width + x];
				if (index == control.TransparentColor)
					continue;
				GifColorType colour = map->Colors[index];
				uint8_t *dot = &canvas[((size_t)(desc.Top + y) * width + desc.Left + x) * 3];
				dot[0] = colour.Red, dot[1] = colour.Green, dot[2] = colour.Blue;
			}
		}
		frames.push_back({canvas, time, control.DelayTime, desc.Left, desc.Top, desc.Width, desc.Height});
		time += control.DelayTime;
	}
	DGifCloseFile(gif, &code);
	return frames;
}

struct gif_case {
	const char *name;
	std::string document;
	std::string keys;
	int scale;
	bool aspect;
};

// The case's name stands for it in the test's name and its reports.
std::ostream &operator<<(std::ostream &out, const gif_case &c)
{
	return out << c.name;
}

class RecordGif : public ::testing::TestWithParam<gif_case> {};

TEST_P(RecordGif, EveryFrameIsThePictureAndTheTimeIsTheVgas)
{
	const gif_case &c = GetParam();
	record_dir dir;
	std::string path = dir.path + "/roll.gif";
	record_size size = record_size_of(c.scale, c.aspect);
	recorded_run run = record_run(c.document, c.keys, RECORD_GIF, path, size);
	ASSERT_TRUE(run.written) << run.error;
	ASSERT_EQ(run.status, 0);
	ASSERT_GT(run.frames.size(), 2u);

	int width = 0, height = 0;
	bool loops = false;
	std::vector<gif_frame> gif = read_gif(path, width, height, loops);
	ASSERT_FALSE(gif.empty());
	EXPECT_EQ(width, size.width);
	EXPECT_EQ(height, size.height);
	EXPECT_TRUE(loops);

	long total = 0;
	for (const gif_frame &frame : gif) {
		// Viewers slow a frame shorter than two hundredths.
		EXPECT_GE(frame.delay, 2) << "at " << frame.start;
		total += frame.delay;
	}
	EXPECT_NEAR(total, (double)run.frames.size() * 100.0 / 70.086, 1.0);

	// Every second VGA frame shows in the GIF frame under way at its time: a GIF frame starts
	// at one of them, and VGA frames that show the same picture fall in one GIF frame.
	size_t at = 0, starts = 0;
	for (size_t n = 0; n + 1 < run.frames.size(); n += 2) {
		long time = vga_hundredths(n);
		while (at + 1 < gif.size() && gif[at + 1].start <= time)
			at++;
		starts += gif[at].start == time;
		SCOPED_TRACE("VGA frame " + std::to_string(n) + ", GIF frame " + std::to_string(at));
		ASSERT_TRUE(gif[at].rgb == expected_rgb(run.frames[n], size));
	}
	EXPECT_EQ(starts, gif.size());

	// Each frame after the first holds just the rectangle where the screen changed.
	for (size_t i = 1; i < gif.size(); i++) {
		SCOPED_TRACE("GIF frame " + std::to_string(i));
		int left = width, top = height, right = 0, bottom = 0;
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				size_t at = ((size_t)y * width + x) * 3;
				if (memcmp(&gif[i].rgb[at], &gif[i - 1].rgb[at], 3) != 0) {
					left = x < left ? x : left, right = x + 1 > right ? x + 1 : right;
					top = y < top ? y : top, bottom = y + 1 > bottom ? y + 1 : bottom;
				}
			}
		}
		if (right == 0) {
			// A hold that goes on: one dot, as it was.
			EXPECT_EQ(gif[i].width * gif[i].height, 1);
			continue;
		}
		EXPECT_EQ(gif[i].left, left);
		EXPECT_EQ(gif[i].top, top);
		EXPECT_EQ(gif[i].width, right - left);
		EXPECT_EQ(gif[i].height, bottom - top);
	}
}

// A picture held longer than one GIF delay can say goes on as more frames, each
// within the limit, that together last as long: 50,000 VGA frames, 713.42 s.
TEST(RecordGif, AHoldLongerThanADelayGoesOnInMoreFrames)
{
	record_dir dir;
	std::string path = dir.path + "/hold.gif";
	record_size size = record_size_of(1, false);
	std::string error;
	output_file file(path);
	std::unique_ptr<record_writer> writer(record_writer_open(RECORD_GIF, file.fd, size, error));
	ASSERT_TRUE(writer) << error;
	std::vector<uint8_t> picture(PICTURE_WIDTH * PICTURE_HEIGHT, 1);
	ASSERT_TRUE(writer->frame(picture.data()));
	for (int i = 1; i < 50000; i++)
		ASSERT_TRUE(writer->frame(nullptr));
	ASSERT_TRUE(writer->finish()) << writer->error();

	int width = 0, height = 0;
	bool loops = false;
	std::vector<gif_frame> gif = read_gif(path, width, height, loops);
	ASSERT_EQ(gif.size(), 2u);
	long total = 0;
	for (const gif_frame &frame : gif) {
		EXPECT_LE(frame.delay, 65535);
		EXPECT_TRUE(frame.rgb == gif[0].rgb);
		total += frame.delay;
	}
	EXPECT_EQ(total, vga_hundredths(50000));
}

// The bytes of LZW data of each image in a GIF file, in order.
std::vector<size_t> image_bytes(const std::string &path)
{
	std::vector<uint8_t> file;
	FILE *in = fopen(path.c_str(), "rb");
	EXPECT_NE(in, nullptr);
	if (!in)
		return {};
	for (int c; (c = getc(in)) != EOF;)
		file.push_back((uint8_t)c);
	fclose(in);
	std::vector<size_t> images;
	size_t at = 13 + ((file[10] & 0x80) ? 3u << ((file[10] & 7) + 1) : 0);
	// Counts the bytes of the sub-blocks that start at at, and steps past their terminator.
	auto sub_blocks = [&]() {
		size_t bytes = 0;
		while (at < file.size() && file[at] != 0) {
			bytes += file[at];
			at += file[at] + 1u;
		}
		at++;
		return bytes;
	};
	while (at < file.size() && file[at] != 0x3B) {
		if (file[at] == 0x21) {
			at += 2;
			sub_blocks();
		} else {
			EXPECT_EQ(file[at], 0x2C);
			EXPECT_EQ(file[at + 9] & 0x80, 0) << "a local colour table";
			at += 10 + 1;
			images.push_back(sub_blocks());
		}
	}
	return images;
}

// A screen of text-like dots: cells of 8x16 from a few glyphs of random lines, in
// a few colours on black.
std::vector<uint8_t> text_like_picture()
{
	std::mt19937 random(3);
	uint8_t glyphs[24][16];
	for (auto &glyph : glyphs) {
		for (uint8_t &line : glyph)
			line = (uint8_t)random();
	}
	std::vector<uint8_t> picture(PICTURE_WIDTH * PICTURE_HEIGHT);
	for (int row = 0; row < PICTURE_HEIGHT / 16; row++) {
		for (int column = 0; column < PICTURE_WIDTH / 8; column++) {
			const uint8_t *glyph = glyphs[random() % 24];
			uint8_t colour = (uint8_t)(random() % 3 == 0 ? 14 : 7);
			for (int y = 0; y < 16; y++) {
				for (int x = 0; x < 8; x++)
					picture[(size_t)(row * 16 + y) * PICTURE_WIDTH + column * 8 + x] =
						glyph[y] >> (7 - x) & 1 ? colour : 0;
			}
		}
	}
	return picture;
}

struct bytes_case {
	const char *name;
	void (*change)(std::vector<uint8_t> &picture);
	double at_most;   // the second image's bytes over the first's, the whole screen opaque
};

std::ostream &operator<<(std::ostream &out, const bytes_case &c)
{
	return out << c.name;
}

class RecordGifBytes : public ::testing::TestWithParam<bytes_case> {};

// A frame costs what its change costs: a few dots changed far apart make a large
// rectangle, which is then mostly transparent; a picture moved a line changes
// every dot, and its rectangle is then written opaque, as the first frame is.
TEST_P(RecordGifBytes, AFrameIsNoLargerThanItsChange)
{
	const bytes_case &c = GetParam();
	record_dir dir;
	std::string path = dir.path + "/bytes.gif";
	std::string error;
	output_file file(path);
	std::unique_ptr<record_writer> writer(record_writer_open(RECORD_GIF, file.fd, record_size_of(1, false), error));
	ASSERT_TRUE(writer) << error;
	std::vector<uint8_t> picture = text_like_picture();
	ASSERT_TRUE(writer->frame(picture.data()));
	ASSERT_TRUE(writer->frame(nullptr));
	c.change(picture);
	ASSERT_TRUE(writer->frame(picture.data()));
	ASSERT_TRUE(writer->frame(nullptr));
	ASSERT_TRUE(writer->finish()) << writer->error();
	std::vector<size_t> images = image_bytes(path);
	ASSERT_EQ(images.size(), 2u);
	EXPECT_LE((double)images[1], c.at_most * (double)images[0]) << images[1] << " bytes after " << images[0];
}

INSTANTIATE_TEST_SUITE_P(Changes, RecordGifBytes,
			 ::testing::Values(bytes_case{"TwoCornersChange",
						      [](std::vector<uint8_t> &picture) {
							      picture.front() = 9;
							      picture.back() = 9;
						      },
						      0.02},
					   bytes_case{"PictureMovesUpALine",
						      [](std::vector<uint8_t> &picture) {
							      memmove(picture.data(), picture.data() + PICTURE_WIDTH,
								      picture.size() - PICTURE_WIDTH);
						      },
						      1.02}),
			 [](const auto &info) { return std::string(info.param.name); });

// A roll at 4 scan lines a frame; one after a pause, at 8, whose blank end holds one
// black picture over many frames; and at 4:3 and twice the size.
const std::string document = "Quorla\r\n\tafter a tab\r\nthe end\r\n";
INSTANTIATE_TEST_SUITE_P(Runs, RecordGif,
			 ::testing::Values(gif_case{"Step4", document, "++", 1, false},
					   gif_case{"PauseThenStep8", "one line\r\n", "  +++", 1, false},
					   gif_case{"AspectScale2", document, "+++", 2, true}),
			 [](const auto &info) { return std::string(info.param.name); });

}
