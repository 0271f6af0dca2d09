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

void canvas_show(const vga_adapter &vga, const vga_font &font, uint64_t frame)
{
	uint8_t *rgba = shown.rgba.data();
	switch (shown.tall.update(vga, font, frame)) {
	case PICTURE_SAME:
		page_show_picture(nullptr, picture_first_line(vga), (double)frame);
		return;
	case PICTURE_ROLLED: {
		size_t kept = (size_t)TALL_PICTURE_DOTS - ROLL_NEW_ROWS * ROW_DOTS;
		memmove(rgba, rgba + ROW_DOTS * 4, kept * 4);
		colour_dots(shown.tall.dots() + kept, ROLL_NEW_ROWS * ROW_DOTS, rgba + kept * 4);
		break;
	}
	case PICTURE_OTHER:
		colour_dots(shown.tall.dots(), TALL_PICTURE_DOTS, rgba);
		break;
	}
	page_show_picture(rgba, picture_first_line(vga), (double)frame);
}
