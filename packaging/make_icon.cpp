// Draws quorla's icon: a corner of the VGA text screen in mid-roll, a few lines
// of green-on-magenta text with the top one half gone, as the window shows it.
// Usage: make_icon SIZE OUT.png (SIZE a multiple of 64: each dot becomes SIZE/64 square).
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "adapter.h"
#include "font_files.h"
#include "picture.h"
#include "png_file.h"

#define ICON_DOTS 64
#define COLUMNS 80
#define TEXT_ATTRIBUTE 0x5A00

int main(int argc, char **argv)
{
	int size = argc == 3 ? atoi(argv[1]) : 0;
	if (size < ICON_DOTS || size % ICON_DOTS != 0) {
		fprintf(stderr, "usage: make_icon SIZE OUT.png (SIZE a multiple of %d)\n", ICON_DOTS);
		return 1;
	}
	vga_font font;
	if (!font_load_system(font)) {
		fprintf(stderr, "make_icon: no 8x16 console font on this system\n");
		return 1;
	}

	// The screen as the reader leaves it between two frames: lines in its text
	// colours, black past their ends, the cursor hidden, the roll part-way up a row.
	static vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	static const char *const lines[] = {"\xDB\xB2\xB1\xB0", "Quorla", "rolls", "\xCD\xCD\xCD\xCD\xCD", "text"};
	for (int row = 0; row < 26; row++) {
		const char *line = row < (int)(sizeof lines / sizeof lines[0]) ? lines[row] : "";
		size_t length = strlen(line);
		for (int column = 0; column < COLUMNS; column++)
			vga.cells[row * COLUMNS + column] =
				(uint16_t)(column < (int)length ? TEXT_ATTRIBUTE | (uint8_t)line[column] : 0x0000);
	}
	vga.crtc[CRTC_CURSOR_START] |= 0x20;
	vga.crtc[CRTC_PRESET_ROW_SCAN] = 8;

	std::vector<uint8_t> screen(PICTURE_DOTS);
	picture_draw(vga, font, 0, screen.data());

	int scale = size / ICON_DOTS;
	std::vector<uint8_t> icon((size_t)size * size * 4);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++) {
			uint32_t colour = vga_colours[screen[(size_t)(y / scale) * PICTURE_WIDTH + x / scale]];
			uint8_t *dot = &icon[((size_t)y * size + x) * 4];
			dot[0] = (uint8_t)(colour >> 16);
			dot[1] = (uint8_t)(colour >> 8);
			dot[2] = (uint8_t)colour;
			dot[3] = 0xFF;
		}
	if (!png_write(argv[2], icon.data(), size, size)) {
		fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[2], strerror(errno));
		return 1;
	}
	return 0;
}
