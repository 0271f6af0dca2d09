// The picture the Linux program draws of an adapter's state, for the web
// page's tests: reads display memory (16,384 cells, low byte first) and the
// CRTC registers from a file, as the page's adapter holds them, and writes
// picture_draw's 720x400 dots of red, green, blue and alpha to standard output,
// in the font the Linux program draws the code page with (437 unless named).
// Usage: picture_reference STATE-FILE FRAME [CODE-PAGE]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "font_files.h"
#include "palette.h"
#include "picture.h"

int main(int argc, char **argv)
{
	const code_page *page = code_page_find(argc == 4 ? (unsigned)strtoul(argv[3], nullptr, 10) : 437);
	if ((argc != 3 && argc != 4) || !page) {
		fputs("usage: picture_reference STATE-FILE FRAME [CODE-PAGE]\n", stderr);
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
	if (!font_for_code_page(*page, font)) {
		fprintf(stderr, "picture_reference: no console font for code page %u\n", page->number);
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
