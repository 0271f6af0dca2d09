// What the terminal graphics cost to make: a sixel frame by the encoder here
// and by libsixel, and kitty's image, row move and placement, on a screen of
// text like a document's.
//
//   build/bench/terminal_graphics_encode [FRAMES]     (default: 200)
//
// kitty is measured at the deflate level of each kind of link.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

extern "C" {
#include <sixel/sixel.h>
}

#include "clock.h"
#include "kitty_output.h"
#include "font_files.h"
#include "picture.h"
#include "picture_scale.h"
#include "sixel_output.h"

namespace {

double now_seconds()
{
	return (double)monotonic_ns() * 1e-9;
}

// A screen of text lines, light grey on blue with a bright title, in the system's font.
std::vector<uint8_t> document_picture()
{
	vga_font font;
	if (!font_load_system(font)) {
		fprintf(stderr, "terminal_graphics_encode: no console font\n");
		exit(1);
	}
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	vga.crtc[0x0A] = 0x20;
	const char *text = "Line 00042 the quick brown fox jumps over the lazy dog, 731 times over. ";
	for (int row = 0; row < 27; row++)
		for (int column = 0; column < 80; column++) {
			uint8_t attribute = row == 0 ? 0x5A : 0x17;
			vga.cells[row * 80 + column] =
				(uint16_t)(attribute << 8 | (uint8_t)text[(row * 7 + column) % 72]);
		}
	std::vector<uint8_t> tall(TALL_PICTURE_DOTS);
	picture_draw_tall(picture_source_of(vga), font, 0, tall.data());
	return tall;
}

int collect(char *data, int size, void *priv)
{
	((std::string *)priv)->append(data, (size_t)size);
	return 0;
}

}

int main(int argc, char **argv)
{
	int frames = argc > 1 ? atoi(argv[1]) : 200;
	std::vector<uint8_t> tall = document_picture();
	sixel_encoder encoder;
	uint8_t background = sixel_take_picture(encoder, tall.data(), -1);

	struct size {
		int width, height;
	} sizes[] = {{536, 400}, {678, 507}, {1067, 800}};   // the middle one is xterm's in the 120x40 benchmark
	for (const size &s : sizes) {
		std::string out;
		double start = now_seconds();
		size_t bytes = 0;
		for (int i = 0; i < frames; i++) {
			out.clear();
			sixel_frame(out, encoder, tall.data(), i % 16, s.width, s.height, background);
			bytes += out.size();
		}
		double own = (now_seconds() - start) / frames;

		// libsixel from the same dots grown to the size, with the VGA palette given.
		unsigned char palette[16 * 3];
		for (int i = 0; i < 16; i++) {
			palette[i * 3] = (unsigned char)(vga_colours[i] >> 16);
			palette[i * 3 + 1] = (unsigned char)(vga_colours[i] >> 8);
			palette[i * 3 + 2] = (unsigned char)vga_colours[i];
		}
		sixel_dither_t *dither = nullptr;
		sixel_output_t *output = nullptr;
		std::string theirs;
		if (sixel_dither_new(&dither, 16, nullptr) != SIXEL_OK ||
		    sixel_output_new(&output, collect, &theirs, nullptr) != SIXEL_OK)
			return 1;
		sixel_dither_set_palette(dither, palette);
		sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
		std::vector<unsigned char> grown((size_t)s.width * s.height);
		std::vector<int> columns = picture_scale(s.width, PICTURE_WIDTH),
				 lines = picture_scale(s.height, PICTURE_HEIGHT);
		start = now_seconds();
		size_t their_bytes = 0;
		for (int i = 0; i < frames; i++) {
			// Growing the dots is part of the frame for either encoder.
			for (int y = 0; y < s.height; y++) {
				const uint8_t *line = tall.data() + (size_t)(i % 16 + lines[(size_t)y]) * PICTURE_WIDTH;
				for (int x = 0; x < s.width; x++)
					grown[(size_t)y * s.width + x] = line[columns[(size_t)x]];
			}
			theirs.clear();
			sixel_encode(grown.data(), s.width, s.height, 8, dither, output);
			their_bytes += theirs.size();
		}
		double libsixel = (now_seconds() - start) / frames;
		sixel_output_unref(output);
		sixel_dither_unref(dither);
		printf("sixel %dx%d: own encoder %.2f ms a frame, %zu bytes; libsixel %.2f ms, %zu bytes\n", s.width,
		       s.height, own * 1e3, bytes / frames, libsixel * 1e3, their_bytes / frames);
	}

	// kitty: a new image, then row moves, each after the next row came in, at the level of each kind of link.
	const struct {
		const char *name;
		int64_t trip_ms;
	} links[] = {{"close by", 5}, {"not known", -1}, {"slow", 300}};
	for (const auto &link : links) {
		graphics_area area = {6, 0, 67, 25, 536, 400};
		std::string out;
		double start = now_seconds();
		int images = frames / 10 + 1;
		for (int i = 0; i < images; i++) {
			kitty_view view;
			view.level = kitty_level(link.trip_ms);
			out.clear();
			kitty_show(out, view, tall.data(), -1, area, 0);
		}
		double image = (now_seconds() - start) / images;
		size_t image_bytes = out.size();
		kitty_view view;
		view.level = kitty_level(link.trip_ms);
		kitty_show(out, view, tall.data(), -1, area, 0);
		start = now_seconds();
		size_t roll_bytes = 0;
		for (int i = 0; i < frames; i++) {
			out.clear();
			kitty_show(out, view, tall.data(), 1, area, 0);
			roll_bytes += out.size();
		}
		double roll = (now_seconds() - start) / frames;
		out.clear();
		kitty_show(out, view, tall.data(), 0, area, 7);
		printf("kitty, link %s (level %d): new image %.2f ms, %zu bytes; row move %.3f ms, %zu bytes; scan line "
		       "step %zu bytes\n",
		       link.name, view.level, image * 1e3, image_bytes, roll * 1e3, roll_bytes / frames, out.size());
	}
	return 0;
}
