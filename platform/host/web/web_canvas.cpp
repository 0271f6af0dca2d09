#include "web_canvas.h"

#include "picture.h"
#include "tall_picture.h"
#include "web_page.h"

void canvas_show(const vga_adapter &vga, const vga_font &font, uint64_t frame)
{
	// Kept from frame to frame, so that a roll draws only its new rows.
	static tall_picture picture;
	bool changed = picture.update(vga, font, frame) != PICTURE_SAME;
	page_show_picture(changed ? picture.pixels() : nullptr, picture_first_line(vga), (double)frame);
}
