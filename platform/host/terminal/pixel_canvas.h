// The picture in pixels as one kind of canvas with a protocol behind it:
// kitty graphics or sixel. A canvas turns the tall picture into the bytes
// that show it; writing them, pacing and placing are the graphics screen's.
#ifndef QUORLA_HOST_PIXEL_CANVAS_H
#define QUORLA_HOST_PIXEL_CANVAS_H

#include <stdint.h>

#include <memory>
#include <string>

#include "graphics_layout.h"

class pixel_canvas {
public:
	virtual ~pixel_canvas() = default;
	// The terminal's rows the picture may cover, of rows.
	virtual int usable_rows(int rows) const { return rows; }
	// Appends what shows the tall picture (its colour indices) at this line in the area; rolls is how
	// many times it has moved up a row since it last went out, -1 when it changed
	// otherwise. False when nothing could be made.
	virtual bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) = 0;
	// Appends what takes every image it put in the terminal away.
	virtual void forget(std::string &out) { (void)out; }
};

// Kitty graphics: the tall picture held by the terminal as an image, placed anew each frame.
std::unique_ptr<pixel_canvas> kitty_canvas();

// Sixel: each frame a whole image in the 16 colours.
std::unique_ptr<pixel_canvas> sixel_canvas(bool fill);

#endif
