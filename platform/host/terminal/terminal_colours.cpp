#include "terminal_colours.h"

#include "palette.h"

// VGA numbers its colours blue, green, red from bit 0 up; terminals red, green, blue.
static const uint8_t ansi_of_vga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ansi_colour(uint8_t vga)
{
	return ansi_of_vga[vga & 7] + (vga & 8);
}

colour_depth choose_colour_depth(int colours, bool can_change_color, bool direct_rgb)
{
	if (direct_rgb && colours >= 0x1000000)
		return COLOURS_DIRECT;
	if (colours >= 16)
		return can_change_color ? COLOURS_PALETTE : COLOURS_16;
	if (colours >= 8)
		return COLOURS_8;
	return COLOURS_NONE;
}

int terminal_foreground(colour_depth depth, uint8_t vga, bool &bold)
{
	bold = false;
	vga &= 0x0F;
	switch (depth) {
	case COLOURS_DIRECT:
		return (int)vga_colours[vga];
	case COLOURS_PALETTE:
	case COLOURS_16:
		return ansi_colour(vga);
	case COLOURS_8:
		bold = vga >= 8;
		return ansi_colour(vga & 7);
	case COLOURS_NONE:
		break;
	}
	return -1;
}

int terminal_background(colour_depth depth, uint8_t vga)
{
	bool bold;
	// A background cannot be bold: at 8 colours a bright one shows as its dark half.
	return terminal_foreground(depth, depth == COLOURS_8 ? vga & 7 : vga, bold);
}
