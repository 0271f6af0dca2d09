#include "recorder.h"

#include <string.h>

#include "palette_index.h"
#include "vga.h"

#define TALL_DOTS ((size_t)PICTURE_WIDTH * TALL_PICTURE_HEIGHT)
#define ROW_DOTS ((size_t)PICTURE_WIDTH * VGA_ROW_SCANS)

recorder::recorder(record_writer &writer, const vga_font &font) : writer(writer), font(font), indices(TALL_DOTS) {}

bool recorder::retrace(const vga_adapter &vga, uint64_t frame)
{
	if (!writer.wants_picture())
		return writer.frame(nullptr);
	int first_line = picture_first_line(vga);
	switch (tall.update(vga, font, frame)) {
	case PICTURE_SAME:
		if (first_line == shown_line)
			return writer.frame(nullptr);
		break;
	case PICTURE_ROLLED: {
		// Rows 1 on move up a row; the bottom rows are new.
		size_t kept = TALL_DOTS - ROLL_NEW_ROWS * ROW_DOTS;
		memmove(indices.data(), indices.data() + ROW_DOTS, kept);
		palette_index(tall.pixels() + kept * 4, ROLL_NEW_ROWS * ROW_DOTS, &indices[kept]);
		break;
	}
	case PICTURE_OTHER:
		palette_index(tall.pixels(), TALL_DOTS, indices.data());
		break;
	}
	shown_line = first_line;
	return writer.frame(&indices[(size_t)first_line * PICTURE_WIDTH]);
}
