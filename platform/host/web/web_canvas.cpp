#include "web_canvas.h"

#include <string.h>

#include <vector>

#include "palette.h"
#include "picture.h"
#include "tall_picture.h"
#include "vga.h"
#include "web_page.h"

namespace {

#define ROW_DOTS ((size_t)PICTURE_WIDTH * VGA_ROW_SCANS)

// The tall picture kept from frame to frame, so that a roll draws only its new
// rows, and its dots in the canvas's red, green, blue and alpha.
struct canvas_picture {
	tall_picture tall;
	std::vector<uint8_t> rgba = std::vector<uint8_t>((size_t)TALL_PICTURE_DOTS * 4);
};

canvas_picture shown;

// Colours count dots of colour indices into the canvas's bytes.
void colour_dots(const uint8_t *indices, size_t count, uint8_t *rgba)
{
	for (size_t dot = 0; dot < count; dot++, rgba += 4) {
		uint32_t colour = vga_colours[indices[dot]];
		rgba[0] = (uint8_t)(colour >> 16);
		rgba[1] = (uint8_t)(colour >> 8);
		rgba[2] = (uint8_t)colour;
		rgba[3] = 0xFF;
	}
}

}   // namespace

// Colours the lines of a picture drawn anew, and gives the first and one past the
// last line whose colours changed: a blink alone changes a row or two.
static void colour_changed_lines(const uint8_t *indices, uint8_t *rgba, int &first_changed, int &end_changed)
{
	static std::vector<uint8_t> line((size_t)PICTURE_WIDTH * 4);
	first_changed = TALL_PICTURE_HEIGHT;
	end_changed = 0;
	for (int y = 0; y < TALL_PICTURE_HEIGHT; y++) {
		size_t at = (size_t)y * PICTURE_WIDTH;
		colour_dots(indices + at, PICTURE_WIDTH, line.data());
		if (memcmp(line.data(), rgba + at * 4, line.size()) != 0) {
			memcpy(rgba + at * 4, line.data(), line.size());
			if (first_changed > y)
				first_changed = y;
			end_changed = y + 1;
		}
	}
}

void canvas_show(const vga_adapter &vga, const vga_font &font, uint64_t frame)
{
	uint8_t *rgba = shown.rgba.data();
	int first_line = picture_first_line(vga);
	switch (shown.tall.update(vga, font, frame)) {
	case PICTURE_SAME:
		page_show_picture(nullptr, first_line, (double)frame, 0, 0);
		return;
	case PICTURE_ROLLED: {
		size_t kept = (size_t)TALL_PICTURE_DOTS - ROLL_NEW_ROWS * ROW_DOTS;
		memmove(rgba, rgba + ROW_DOTS * 4, kept * 4);
		colour_dots(shown.tall.dots() + kept, ROLL_NEW_ROWS * ROW_DOTS, rgba + kept * 4);
		page_show_picture(rgba, first_line, (double)frame, 0, TALL_PICTURE_HEIGHT);
		return;
	}
	case PICTURE_OTHER: {
		int from, to;
		colour_changed_lines(shown.tall.dots(), rgba, from, to);
		page_show_picture(rgba, first_line, (double)frame, from, to);
		return;
	}
	}
}
