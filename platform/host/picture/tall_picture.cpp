/*
 * Compares the cells, cursor and blink phase with those kept from the last draw and does the least
 * that serves: nothing, the bottom rows alone, or the whole picture. Both public updates end in
 * draw, which saves the new state before drawing from it. The font is not compared, so a change of
 * font needs forget first.
 */
#include "tall_picture.h"

#include <string.h>

picture_change tall_picture::update(const vga_adapter &vga, const vga_font &font, uint64_t frame)
{
	return draw(picture_source_of(vga), font, frame);
}

picture_change tall_picture::update_frame(const vga_font &font, uint64_t frame)
{
	if (!drawn)
		return PICTURE_SAME;
	picture_source source = {drawn_cells, {}};
	memcpy(source.cursor, drawn_cursor, sizeof source.cursor);
	return draw(source, font, frame);
}

picture_change tall_picture::draw(const picture_source &source, const vga_font &font, uint64_t frame)
{
	// The frame number counts only while something blinks.
	int phase = picture_blinks(source) ? picture_phase(frame) : -1;
	bool same_rest = drawn && phase == drawn_phase && memcmp(source.cursor, drawn_cursor, sizeof drawn_cursor) == 0;
	if (same_rest && memcmp(source.cells, drawn_cells, sizeof drawn_cells) == 0)
		return PICTURE_SAME;
	// With nothing blinking and no cursor, each row's lines depend on that row's cells alone.
	bool rolled = same_rest && phase < 0 &&
		      memcmp(source.cells, drawn_cells + VGA_COLUMNS,
			     sizeof drawn_cells - VGA_COLUMNS * ROLL_NEW_ROWS * sizeof drawn_cells[0]) == 0;
	// From update_frame the source is drawn_cells itself, and memcpy must not be given overlapping
	// memory.
	if (source.cells != drawn_cells)
		memcpy(drawn_cells, source.cells, sizeof drawn_cells);
	memcpy(drawn_cursor, source.cursor, sizeof drawn_cursor);
	drawn_phase = phase;
	drawn = true;
	picture_source kept = {drawn_cells, {}};
	memcpy(kept.cursor, drawn_cursor, sizeof kept.cursor);
	if (!rolled) {
		top = 0;
		picture_draw_tall(kept, font, frame, indices.data());
		return PICTURE_OTHER;
	}
	const size_t buffer_rows = indices.size() / ROW_DOTS;
	// With 27 rows in a buffer of 54, top climbs to 27; the next roll copies the 25 rows that stay
	// from row 28 to row 0.
	if (top + TALL_PICTURE_ROWS + 1 > buffer_rows) {
		memmove(indices.data(), indices.data() + (top + 1) * ROW_DOTS,
			(TALL_PICTURE_ROWS - ROLL_NEW_ROWS) * ROW_DOTS);
		top = 0;
	} else {
		top++;
	}
	const int drawn_lines = ROLL_NEW_ROWS * VGA_ROW_SCANS;
	picture_draw_tall_lines(kept, font, frame, TALL_PICTURE_HEIGHT - drawn_lines, drawn_lines,
				indices.data() + (top + TALL_PICTURE_ROWS - ROLL_NEW_ROWS) * ROW_DOTS);
	return PICTURE_ROLLED;
}
