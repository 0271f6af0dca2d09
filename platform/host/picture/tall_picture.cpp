#include "tall_picture.h"

#include <string.h>

picture_change tall_picture::update(const vga_adapter &vga, const vga_font &font, uint64_t frame)
{
	const uint8_t cursor[4] = {vga.crtc[CRTC_CURSOR_START], vga.crtc[CRTC_CURSOR_END], vga.crtc[CRTC_CURSOR_HIGH],
				   vga.crtc[CRTC_CURSOR_LOW]};
	// The frame number counts only while something blinks.
	int phase = picture_blinks(vga) ? picture_phase(frame) : -1;
	bool same_rest = drawn && phase == drawn_phase && memcmp(cursor, drawn_cursor, sizeof cursor) == 0;
	if (same_rest && memcmp(vga.cells, drawn_cells, sizeof drawn_cells) == 0)
		return PICTURE_SAME;
	// With nothing blinking and no cursor, each row's lines depend on that row's cells alone.
	bool rolled = same_rest && phase < 0 &&
		      memcmp(vga.cells, drawn_cells + VGA_COLUMNS,
			     sizeof drawn_cells - VGA_COLUMNS * ROLL_NEW_ROWS * sizeof drawn_cells[0]) == 0;
	memcpy(drawn_cells, vga.cells, sizeof drawn_cells);
	memcpy(drawn_cursor, cursor, sizeof cursor);
	drawn_phase = phase;
	drawn = true;
	if (rolled)
		picture_roll_tall(vga, font, frame, dots.data());
	else
		picture_draw_tall(vga, font, frame, dots.data());
	return rolled ? PICTURE_ROLLED : PICTURE_OTHER;
}
