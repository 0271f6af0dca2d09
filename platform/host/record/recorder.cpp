/*
 * Gives the writer null for an unchanged picture, else a pointer straight into the tall picture.
 */
#include "recorder.h"

recorder::recorder(record_writer &writer, const vga_font &font) : writer(writer), font(font) {}

bool recorder::retrace(const vga_adapter &vga, uint64_t frame)
{
	if (!writer.wants_picture())
		return writer.frame(nullptr);
	int first_line = picture_first_line(vga);
	// update comes first in the test so that it runs even when first_line has moved.
	if (tall.update(vga, font, frame) == PICTURE_SAME && first_line == shown_line)
		return writer.frame(nullptr);
	shown_line = first_line;
	return writer.frame(tall.dots() + (size_t)first_line * PICTURE_WIDTH);
}
