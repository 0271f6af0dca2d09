// The picture the Linux program draws of an adapter's state, for the web
// page's tests: reads display memory (16,384 cells, low byte first) and the
// CRTC registers from a file, as the page's adapter holds them, and writes
// picture_draw's 720x400 dots of red, green, blue and alpha to standard output.
// Usage: picture_reference STATE-FILE FRAME
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "font.h"
#include "palette.h"
#include "picture.h"

int main(int argc, char **argv)
{
	if (argc != 3) {
		fputs("usage: picture_reference STATE-FILE FRAME\n", stderr);
		return 2;
	}
	vga_adapter vga;
	adapter_reset(vga);
	FILE *in = fopen(argv[1], "rb");
	if (!in || fread(vga.cells, sizeof vga.cells, 1, in) != 1 || fread(vga.crtc, sizeof vga.crtc, 1, in) != 1) {
		fprintf(stderr, "picture_reference: cannot read %s\n", argv[1]);
		return 1;
	}
	fclose(in);
	vga.mode = 0x03;
	vga.mode_set = true;
	vga_font font;
	if (!font_load_system(font)) {
		fputs("picture_reference: no console font\n", stderr);
		return 1;
	}
	std::vector<uint8_t> indices(PICTURE_DOTS), pixels(PICTURE_DOTS * 4);
	picture_draw(vga, font, strtoull(argv[2], nullptr, 10), indices.data());
	for (size_t dot = 0; dot < indices.size(); dot++) {
		uint32_t colour = vga_colours[indices[dot]];
		pixels[dot * 4] = (uint8_t)(colour >> 16);
		pixels[dot * 4 + 1] = (uint8_t)(colour >> 8);
		pixels[dot * 4 + 2] = (uint8_t)colour;
		pixels[dot * 4 + 3] = 0xFF;
	}
	return fwrite(pixels.data(), pixels.size(), 1, stdout) == 1 ? 0 : 1;
}
