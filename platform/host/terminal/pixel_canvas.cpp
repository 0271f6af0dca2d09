#include "pixel_canvas.h"

#include <stdio.h>

#include "kitty_output.h"
#include "sixel_output.h"

namespace {

class kitty : public pixel_canvas {
public:
	bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) override
	{
		return kitty_show(out, view, tall, rolls, area, line);
	}
	void forget(std::string &out) override { kitty_forget(out, view); }

private:
	kitty_view view;
};

class sixel : public pixel_canvas {
public:
	explicit sixel(bool fill) : fill(fill) {}
	// An image that reached the last row would scroll the screen at its end.
	int usable_rows(int rows) const override { return rows - 1; }
	bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) override
	{
		// Counted again only where the picture has changed: a roll a scan line a frame mostly moves it.
		if (rolls != 0 || !taken) {
			uint8_t most = sixel_take_picture(encoder, tall, taken ? rolls : -1);
			background = fill ? most : SIXEL_NO_FILL;
			taken = true;
		}
		char move[32];
		snprintf(move, sizeof move, "\033[%d;%dH", area.row + 1, area.column + 1);
		out += move;
		sixel_frame(out, encoder, tall, line, area.width, area.height, background);
		return true;
	}

private:
	sixel_encoder encoder;
	bool fill;   // the terminal fills an opaque image with register 0
	bool taken = false;
	uint8_t background = SIXEL_NO_FILL;   // the colour the images are filled with
};

}

std::unique_ptr<pixel_canvas> kitty_canvas()
{
	return std::unique_ptr<pixel_canvas>(new kitty);
}

std::unique_ptr<pixel_canvas> sixel_canvas(bool fill)
{
	return std::unique_ptr<pixel_canvas>(new sixel(fill));
}
