#include "recorder.h"

#include <string.h>

#include "palette_index.h"
#include "vga.h"

#define TALL_DOTS ((size_t)PICTURE_WIDTH * TALL_PICTURE_HEIGHT)
#define ROW_DOTS ((size_t)PICTURE_WIDTH * VGA_ROW_SCANS)

recorder::recorder(record_writer &writer, const vga_font &font)
	: writer(writer), font(font), rgba(TALL_PICTURE_BYTES), indices(TALL_DOTS)
{
}

// How the tall picture of this frame differs from the one drawn last: not at all, by its
// cells moved up one row and nothing else but its bottom rows, or otherwise.
recorder::change recorder::changed(const vga_adapter &vga, uint64_t frame)
{
	const uint8_t cursor[4] = {vga.crtc[CRTC_CURSOR_START], vga.crtc[CRTC_CURSOR_END], vga.crtc[CRTC_CURSOR_HIGH],
				   vga.crtc[CRTC_CURSOR_LOW]};
	// The frame number counts only while something blinks.
	int phase = picture_blinks(vga) ? picture_phase(frame) : -1;
	bool same_rest = drawn && phase == drawn_phase && memcmp(cursor, drawn_cursor, sizeof cursor) == 0;
	if (same_rest && memcmp(vga.cells, drawn_cells, sizeof drawn_cells) == 0)
		return SAME;
	// With nothing blinking and no cursor, each row's lines depend on that row's cells alone.
	bool rolled = same_rest && phase < 0 &&
		      memcmp(vga.cells, drawn_cells + VGA_COLUMNS,
			     sizeof drawn_cells - VGA_COLUMNS * ROLL_NEW_ROWS * sizeof drawn_cells[0]) == 0;
	memcpy(drawn_cells, vga.cells, sizeof drawn_cells);
	memcpy(drawn_cursor, cursor, sizeof cursor);
	drawn_phase = phase;
	drawn = true;
	return rolled ? ROLLED : OTHER;
}

bool recorder::retrace(const vga_adapter &vga, uint64_t frame)
{
	if (!writer.wants_picture())
		return writer.frame(nullptr);
	int first_line = picture_first_line(vga);
	switch (changed(vga, frame)) {
	case SAME:
		if (first_line == shown_line)
			return writer.frame(nullptr);
		break;
	case ROLLED: {
		picture_roll_tall(vga, font, frame, rgba.data());
		// Rows 1 on move up a row; the bottom rows are new.
		size_t kept = TALL_DOTS - ROLL_NEW_ROWS * ROW_DOTS;
		memmove(indices.data(), indices.data() + ROW_DOTS, kept);
		palette_index(&rgba[kept * 4], ROLL_NEW_ROWS * ROW_DOTS, &indices[kept]);
		break;
	}
	case OTHER:
		picture_draw_tall(vga, font, frame, rgba.data());
		palette_index(rgba.data(), TALL_DOTS, indices.data());
		break;
	}
	shown_line = first_line;
	return writer.frame(&indices[(size_t)first_line * PICTURE_WIDTH]);
}
