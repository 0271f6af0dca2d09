#include "recorder.h"

#include <string.h>

#include "palette_index.h"
#include "picture.h"

recorder::recorder(record_writer &writer, const vga_font &font)
	: writer(writer), font(font), rgba(PICTURE_BYTES), indices(PICTURE_WIDTH * PICTURE_HEIGHT)
{
}

bool recorder::retrace(const vga_adapter &vga, uint64_t frame)
{
	if (!writer.wants_picture())
		return writer.frame(nullptr);
	// The picture depends on the adapter and, where something blinks, on the frame's phase.
	bool blinks = picture_blinks(vga);
	if (have_last && memcmp(&vga, &last, sizeof vga) == 0 && (!blinks || picture_phase(frame) == last_phase))
		return writer.frame(nullptr);
	picture_draw(vga, font, frame, rgba.data());
	palette_index(rgba.data(), indices.size(), indices.data());
	last = vga;
	last_phase = picture_phase(frame);
	have_last = true;
	return writer.frame(indices.data());
}
