// A recorded GIF read back with giflib: each of its frames is the picture of
// the VGA frame that starts it, dot for dot, and its delays add up to the VGA's time.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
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
		frames.push_back({canvas, time, control.DelayTime});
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
}

// A picture held longer than one GIF delay can say goes on as more frames, each
// within the limit, that together last as long: 50,000 VGA frames, 713.42 s.
TEST(RecordGif, AHoldLongerThanADelayGoesOnInMoreFrames)
{
	record_dir dir;
	std::string path = dir.path + "/hold.gif";
	record_size size = record_size_of(1, false);
	std::string error;
	std::unique_ptr<record_writer> writer(record_writer_open(RECORD_GIF, path.c_str(), size, error));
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

// A roll at 4 scan lines a frame; one after a pause, at 8, whose blank end holds one
// black picture over many frames; and at 4:3 and twice the size.
const std::string document = "Quorla\r\n\tafter a tab\r\nthe end\r\n";
INSTANTIATE_TEST_SUITE_P(Runs, RecordGif,
			 ::testing::Values(gif_case{"Step4", document, "++", 1, false},
					   gif_case{"PauseThenStep8", "one line\r\n", "  +++", 1, false},
					   gif_case{"AspectScale2", document, "+++", 2, true}),
			 [](const auto &info) { return std::string(info.param.name); });

}
