// Writes every frame a recording of the document would take, as a video
// encoder's input: YUV 4:2:0 in a Y4M stream on standard output, at twice the
// size (each dot two by two, its colour in BT.709 at limited range), at the
// VGA's 70.086 frames a second. The keys come from standard input.
// Usage: record_frames DOCUMENT > frames.y4m
#include <stdio.h>
#include <string.h>

#include <vector>

#include "font_files.h"
#include "frontend.h"
#include "keys.h"
#include "machine.h"
#include "palette.h"
#include "picture.h"
#include "reader_program.h"
#include "record_writer.h"
#include "recorder.h"

namespace {

#define SCALE 2
#define WIDTH (PICTURE_WIDTH * SCALE)
#define HEIGHT (PICTURE_HEIGHT * SCALE)

// Maps 0 to low and 1 to low + range, rounding by the added half: for luma, 1.0 gives 16 + 219 =
// 235. The clamp is to the byte's range, not to the video range.
uint8_t limited(double value, double low, double range)
{
	double v = low + value * range;
	return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
}

// Converts the sixteen colours once, on construction, so that a frame costs only table look-ups.
class y4m_writer : public record_writer {
public:
	y4m_writer() : frame_bytes((size_t)WIDTH * HEIGHT * 3 / 2)
	{
		for (int i = 0; i < 16; i++) {
			double r = (vga_colours[i] >> 16 & 255) / 255.0, g = (vga_colours[i] >> 8 & 255) / 255.0,
			       b = (vga_colours[i] & 255) / 255.0;
			double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
			y_of[i] = limited(y, 16, 219);
			// The divisors are 2 * (1 - 0.0722) and 2 * (1 - 0.2126), which bring both differences
			// into -0.5 to 0.5; pure blue gives 128 + 112 = 240.
			u_of[i] = limited((b - y) / 1.8556, 128, 224);
			v_of[i] = limited((r - y) / 1.5748, 128, 224);
		}
		// Printed on construction because the stream header must come before the first frame.
		printf("YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 C420jpeg\n", WIDTH, HEIGHT, RECORD_RATE_NUM, RECORD_RATE_DEN);
	}
	bool wants_picture() const override { return true; }
	bool frame(const uint8_t *picture) override
	{
		// Without a picture the planes keep the last one, which is written again and counted as a
		// frame.
		if (picture) {
			uint8_t *y = yuv.data(), *u = y + WIDTH * HEIGHT, *v = u + WIDTH * HEIGHT / 4;
			for (int line = 0; line < PICTURE_HEIGHT; line++) {
				const uint8_t *in = picture + (size_t)line * PICTURE_WIDTH;
				uint8_t *luma = y + (size_t)line * SCALE * WIDTH;
				for (int x = 0; x < PICTURE_WIDTH; x++) {
					luma[2 * x] = luma[2 * x + 1] = y_of[in[x] & 15];
					// At SCALE 2 a chroma sample covers exactly one dot, so these planes are
					// PICTURE_WIDTH wide and need no averaging. Another SCALE would break this
					// indexing and the luma pairs above.
					u[(size_t)line * PICTURE_WIDTH + x] = u_of[in[x] & 15];
					v[(size_t)line * PICTURE_WIDTH + x] = v_of[in[x] & 15];
				}
				memcpy(luma + WIDTH, luma, WIDTH);
			}
		}
		count++;
		return fputs("FRAME\n", stdout) >= 0 && fwrite(yuv.data(), 1, frame_bytes, stdout) == frame_bytes;
	}
	bool finish() override { return fflush(stdout) == 0; }
	uint64_t frames() const override { return count; }

private:
	size_t frame_bytes;
	std::vector<uint8_t> yuv = std::vector<uint8_t>((size_t)WIDTH * HEIGHT * 3 / 2);
	uint8_t y_of[16], u_of[16], v_of[16];
	uint64_t count = 0;
};

class frames_out : public frontend {
public:
	explicit frames_out(recorder &to) : to(to) {}
	void retrace(const vga_adapter &vga, const run_status &status) override
	{
		// Once a frame fails, ok stays false and the recorder is not called again.
		ok = ok && to.retrace(vga, status.frame);
	}
	recorder &to;
	bool ok = true;
};

}

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: record_frames DOCUMENT > frames.y4m\n");
		return 2;
	}
	vga_font font;
	if (!font_load_system(font)) {
		fprintf(stderr, "record_frames: no console font\n");
		return 1;
	}
	y4m_writer writer;
	recorder to(writer, font);
	frames_out screen(to);
	int status = reader_run(&screen, stdin_keys(), served_document(argv[1]));
	// A failed frame or flush turns the exit status into 1, whatever the reader returned.
	return screen.ok && writer.finish() ? status : 1;
}
